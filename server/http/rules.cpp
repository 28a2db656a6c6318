/*
 * Turns the text fields of a request into checked values, or into a Refusal for the first rule
 * broken. check_post drives most of it: it parses the numbers, checks the name, then computes the
 * digest from the parsed values and compares it with the one sent. The two reason functions turn
 * the result into a metric label and a reply body. Nothing here keeps state between calls, so
 * several threads can use it at once.
 */
#include "server/http/rules.h"

#include "engine/crypto/crypto.h"

namespace scores {

std::string_view reason_label(Refusal r) {
  switch (r) {
    case Refusal::None: return "none";
    case Refusal::MissingField: return "missing_field";
    case Refusal::BadGroup: return "bad_group";
    case Refusal::BadScore: return "bad_score";
    case Refusal::BadRank: return "bad_rank";
    case Refusal::BadName: return "bad_name";
    case Refusal::BadHash: return "bad_hash";
    case Refusal::BadLimit: return "bad_limit";
    case Refusal::RateLimited: return "rate_limited";
    case Refusal::Storage: return "storage";
    case Refusal::Closing: return "closing";
  }
  return "unknown";
}

// The limits in these texts are typed by hand and must be changed together with the constants they
// describe.
std::string_view reason_body(Refusal r) {
  switch (r) {
    case Refusal::None: return "done";
    case Refusal::MissingField: return "refused: a field is missing";
    case Refusal::BadGroup: return "refused: grp must be 0 to 99";
    case Refusal::BadScore: return "refused: score must be a whole number from 0 to 999999999";
    case Refusal::BadRank: return "refused: rank must be a whole number from 0 to 99";
    case Refusal::BadName: return "refused: the name must be at most 10 characters, without tabs, newlines or control characters";
    case Refusal::BadHash: return "refused: the hash does not match";
    case Refusal::BadLimit: return "refused: limit must be 1 to 100";
    case Refusal::RateLimited: return "refused: too many posts from this address; try again in a minute";
    case Refusal::Storage: return "refused: the score could not be stored; try again";
    case Refusal::Closing: return "refused: the service is shutting down; try again";
  }
  return "refused";
}

std::optional<int> parse_bounded(std::string_view text, int lo, int hi) {
  // Ten digits at most keep v far below the limit of long long, so it cannot overflow before the
  // range test. "0000000007" gives 7, but an eleventh digit is refused even if it is a zero.
  if (text.empty() || text.size() > 10) return std::nullopt;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return std::nullopt;
  return static_cast<int>(v);
}

namespace {

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when malformed. Overlong forms,
// surrogates and values above U+10FFFF are malformed.
std::size_t utf8_char(std::string_view s, std::size_t i, char32_t& cp) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  std::size_t n;
  char32_t min;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    // min is the smallest code point that needs this length, which is how overlong forms are
    // caught: C0 80 decodes to 0, below 0x80. A proper pair such as C3 A9 gives 0xE9.
    n = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // Has to come before the loop, which would otherwise read past the end of a cut-off sequence.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

// Counts code points, not bytes: ten two-byte letters pass, while a letter followed by a combining
// accent counts as two. An empty name is valid.
bool valid_name(std::string_view name) {
  int chars = 0;
  for (std::size_t i = 0; i < name.size();) {
    char32_t cp = 0;
    std::size_t n = utf8_char(name, i, cp);
    if (n == 0) return false;
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) return false;  // tab, newline, controls
    if (++chars > k_max_name_chars) return false;
    i += n;
  }
  return true;
}

std::string ascii_of(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    std::size_t n = utf8_char(utf8, i, cp);
    out += (n == 1) ? static_cast<char>(cp) : '?';
    // A malformed byte yields one '?' and a step of 1, so the loop moves on whatever the input.
    i += n == 0 ? 1 : n;
  }
  return out;
}

// The order of the parts and the lack of separators are fixed by what the sender hashes. The
// numbers are printed afresh, so a score sent as "007" is hashed as "7".
std::string post_hash(std::string_view name, int score, int rank, int grp, std::string_view secret) {
  std::string text = ascii_of(name);
  text += std::to_string(score);
  text += std::to_string(rank);
  text += std::to_string(grp);
  text += secret;
  return engine::crypto::md5_hex(text);
}

bool same_digest(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Differences are collected over the full length instead of stopping at the first, so the time
  // taken does not show where the digests part.
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Writes out only on success. With several bad fields the order of the checks decides the answer:
// group, score, rank, name, then hash.
Refusal check_post(const PostFields& f, std::string_view secret, Post& out) {
  if (!f.name || !f.score || !f.rank || !f.grp || !f.hash) return Refusal::MissingField;
  auto grp = parse_bounded(*f.grp, 0, k_groups - 1);
  if (!grp) return Refusal::BadGroup;
  auto score = parse_bounded(*f.score, 0, k_max_score);
  if (!score) return Refusal::BadScore;
  auto rank = parse_bounded(*f.rank, 0, k_max_rank);
  if (!rank) return Refusal::BadRank;
  if (!valid_name(*f.name)) return Refusal::BadName;
  std::string hash = *f.hash;
  // post_hash gives lowercase hex, so a digest sent in capitals is lowered before comparing.
  for (char& c : hash)
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  if (!same_digest(hash, post_hash(*f.name, *score, *rank, *grp, secret))) return Refusal::BadHash;
  out = Post{*grp, *f.name, *score, *rank};
  return Refusal::None;
}

}  // namespace scores

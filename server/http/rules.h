// What a post and a table request must carry, checked before anything reaches the store.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "server/store/store.h"

namespace scores {

inline constexpr int k_max_name_chars = 10;
inline constexpr int k_max_score = 999'999'999;
inline constexpr int k_max_rank = 99;

// Why a request is refused; each has a short body and a metric label.
enum class Refusal { None, MissingField, BadGroup, BadScore, BadRank, BadName, BadHash, BadLimit, RateLimited, Storage, Closing };
std::string_view reason_label(Refusal r);  // "bad_hash", ...
std::string_view reason_body(Refusal r);   // "refused: the hash does not match", ...

// A non-negative decimal integer within [lo, hi], digits only.
std::optional<int> parse_bounded(std::string_view text, int lo, int hi);
// Valid UTF-8 of at most 10 characters with no tab, newline or other control character.
bool valid_name(std::string_view name);
// One byte per character: ASCII as it is, every other character as '?'.
std::string ascii_of(std::string_view utf8);
// The lowercase hex MD5 the game sends: over name + score + rank + grp + secret, the name's
// characters outside ASCII counted as '?'.
std::string post_hash(std::string_view name, int score, int rank, int grp, std::string_view secret);

struct PostFields {
  const std::string* name = nullptr;
  const std::string* score = nullptr;
  const std::string* rank = nullptr;
  const std::string* grp = nullptr;
  const std::string* hash = nullptr;
};
// Checks a post; on success fills `out`.
Refusal check_post(const PostFields& f, std::string_view secret, Post& out);

// Constant-time comparison of two hex digests.
bool same_digest(std::string_view a, std::string_view b);

}  // namespace scores

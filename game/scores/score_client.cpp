#include "game/scores/score_client.h"

#include <array>
#include <cctype>
#include <charconv>

#include "engine/core/world.h"
#include "engine/crypto/crypto.h"
#include "engine/text/encoding.h"
#include "game/shell/diagnostics.h"

std::string Md5Sum(std::string_view input) {
  std::string hex = engine::crypto::md5_hex(engine::text::ascii_bytes(input));
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

namespace {

// A field the table parser accepts as a score or rank: decimal digits with an optional sign,
// within int.
bool parse_int(const std::string& s, int& out) {
  if (s.empty()) return false;
  const char* b = s.data();
  const char* e = b + s.size();
  if (*b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e && b != e;
}

// Counts a request as running for as long as the routine waits on it.
struct Busy {
  std::shared_ptr<int> n;
  explicit Busy(std::shared_ptr<int> count) : n(std::move(count)) { ++*n; }
  ~Busy() { --*n; }
};

}  // namespace

ScoreClient::ScoreClient(ScoreBoard& board, const ScoreSettings& settings) : secretKey(settings.secret), board_(board) {
  if (!settings.base_url.empty()) {
    PostScoreUrl = settings.base_url + k_post_path;
    GetHighscoreUrl = settings.base_url + k_table_path;
  }
}

std::string ScoreClient::PostHash(std::string_view name, int score, int rank, int grp_) const {
  std::string text(name);
  text += std::to_string(score);
  text += std::to_string(rank);
  text += std::to_string(grp_);
  text += secretKey;
  std::string hash = Md5Sum(text);
  for (char& c : hash) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return hash;
}

bool ScoreClient::off_logged = false;

bool ScoreClient::off() {
  if (enabled()) return false;
  if (!off_logged) D::logx("The global high-score table is off: no service address is set");
  off_logged = true;
  return true;
}

engine::Routine ScoreClient::PostScoreToServer(std::string name, int score, int rank, int grp_) {
  if (off()) {
    // The filing that started the post finishes first; then the rows show its entry.
    co_await engine::next_frame();
    board_.ShowOffline();
    board_.UpdateScores();
    co_return;
  }
  engine::net::Http* http = engine::net::http(engine::world());
  engine::net::Form form{{"name", name},
                         {"score", std::to_string(score)},
                         {"rank", std::to_string(rank)},
                         {"grp", std::to_string(grp_)},
                         {"hash", PostHash(name, score, rank, grp_)}};
  board_.ShowPleaseWait(true);
  engine::net::Reply reply;
  if (http == nullptr) {
    reply.error = "no HTTP client in this run";
  } else {
    Busy busy(busy_);
    reply = co_await http->post_form(PostScoreUrl, form, limits);
  }
  if (reply.ok() && reply.body == "done") {
    board_.GetScoreFromServer();
  } else {
    D::logx("There was an error posting the high score: {0} {1}", reply.body, reply.error);
  }
}

engine::Routine ScoreClient::GetScoreFromServer() {
  if (off()) {
    // Nothing will arrive; the rows still show the entry just filed.
    co_await engine::next_frame();
    board_.ShowOffline();
    board_.UpdateScores();
    co_return;
  }
  ServerScoreString.clear();
  board_.ShowPleaseWait(true);
  engine::net::Http* http = engine::net::http(engine::world());
  engine::net::Form form{{"limit", std::to_string(MAXENTRIES)}, {"grp", std::to_string(grp)}};
  engine::net::Reply reply;
  if (http == nullptr) {
    reply.error = "no HTTP client in this run";
  } else {
    Busy busy(busy_);
    reply = co_await http->post_form(GetHighscoreUrl, form, limits);
  }
  if (reply.ok() && reply.body == "Empty") {
    D::logx("Table Was Empty");
    board_.ShowPleaseWait(false);
    co_return;
  }
  // A body that came with an error status is the service's complaint, not a table.
  if (!reply.ok() || reply.body.empty()) {
    D::logx("There was an error getting the high score: {0}", reply.error);
    board_.SaveLocalScores();
    board_.UpdateScores();
    co_return;
  }
  board_.ShowPleaseWait(false);
  ServerScoreString = reply.body;
  if (StoreTable(ServerScoreString)) {
    board_.SaveLocalScores();
    board_.UpdateScores();
  }
}

bool ParseGlobalTable(const std::string& body, std::vector<GlobalRow>& rows, int* bad_row, const char** problem) {
  rows.clear();
  // Split at every tab and every newline, keeping empty fields.
  std::vector<std::string> f;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= body.size(); ++i) {
    if (i == body.size() || body[i] == '\t' || body[i] == '\n') {
      f.emplace_back(body, start, i - start);
      start = i + 1;
    }
  }
  const std::size_t L = f.size();
  const std::size_t n = (L - (L % 2)) / 3;
  // Row 0 is read even when the reply has no final newline and so yields no whole row.
  for (std::size_t k = 0; k == 0 || (k < n && k < static_cast<std::size_t>(ScoreClient::MAXENTRIES)); ++k) {
    GlobalRow r;
    const char* bad = nullptr;
    if (3 * k + 2 >= L) bad = "fewer than three fields";
    else if (!parse_int(f[3 * k + 1], r.score)) bad = "the score is not a decimal integer";
    else if (!parse_int(f[3 * k + 2], r.rank)) bad = "the rank is not a decimal integer";
    if (bad != nullptr) {
      rows.clear();
      if (bad_row != nullptr) *bad_row = static_cast<int>(k);
      if (problem != nullptr) *problem = bad;
      return false;
    }
    std::string& name = f[3 * k];
    if (name.empty()) r.name = "Unknown";
    else if (!engine::text::is_valid_utf8(name)) r.name = engine::text::ascii_bytes(name);
    else r.name = std::move(name);
    rows.push_back(std::move(r));
  }
  return true;
}

bool ScoreClient::StoreTable(const std::string& body) {
  std::vector<GlobalRow> rows;
  int bad_row = 0;
  const char* problem = "";
  if (!ParseGlobalTable(body, rows, &bad_row, &problem)) {
    // Nothing is half-changed: the cached table stays as it was, unsaved and not redrawn.
    D::logx("The global high-score table was not stored: row {0} is malformed ({1})", bad_row, problem);
    return false;
  }
  int k = 0;
  for (const GlobalRow& r : rows) board_.SetGlobalEntry(k++, r.name, r.score, r.rank);
  for (; k < MAXENTRIES; ++k) board_.SetGlobalEntry(k, "- Empty -", 0, 0);
  return true;
}

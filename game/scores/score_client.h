// The game's side of the global high-score service: the signed post of a finished game's entry
// and the download of this device's group table into the cached global table.
//
// The client belongs to the high-score screen. Its two routines run on the screen's behaviour,
// so they end with it, and a reply that arrives after the player left the screen is dropped.
// What the client changes on the screen goes through ScoreBoard.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/routine.h"
#include "engine/net/http.h"
#include "game/scores/score_settings.h"

// What the client needs from the screen that shows the tables.
class ScoreBoard {
 public:
  virtual ~ScoreBoard() = default;
  virtual void ShowPleaseWait(bool visible) = 0;
  // Entry k (0 = best) of the cached global table.
  virtual void SetGlobalEntry(int k, const std::string& name, int score, int rank) = 0;
  virtual void SaveLocalScores() = 0;
  virtual void UpdateScores() = 0;
  // Starts a download of the group's table as a routine of the screen (after an accepted post).
  virtual void GetScoreFromServer() = 0;
  // No service is set: nothing will arrive, so the panel must not ask the player to wait.
  virtual void ShowOffline() { ShowPleaseWait(false); }
};

// One row of the global table as the service sends it.
struct GlobalRow {
  std::string name;
  int score = 0;
  int rank = 0;
};

// Reads the service's table reply: rows of name, score and rank, separated by tabs and ended by
// newlines, at most ScoreClient::MAXENTRIES of them (a first row without its newline counts). An
// empty name reads as "Unknown"; a name that is not UTF-8 keeps its ASCII and reads '?' for the
// rest, so that it can be shown and stored. False, with the row and the problem, when a row is
// malformed: then `rows` is left empty.
bool ParseGlobalTable(const std::string& body, std::vector<GlobalRow>& rows, int* bad_row = nullptr,
                      const char** problem = nullptr);

// MD5 of the ASCII bytes of input (every other character counts as '?'), 32 uppercase hex digits.
std::string Md5Sum(std::string_view input);

class ScoreClient {
 public:
  static constexpr int MAXENTRIES = 100;
  static constexpr const char* k_post_path = "/game_images/brinewake/PHPGroups/postScoreGroups.php?";
  static constexpr const char* k_table_path = "/game_images/brinewake/PHPGroups/getHighscoreGroups.php";
  // A hung service must not keep the please-wait panel for ever, nor a huge reply the memory.
  static constexpr engine::net::RequestDesc k_limits{
      .connect_timeout_seconds = 10, .total_timeout_seconds = 20, .max_body_bytes = 1 << 20};

  ScoreClient(ScoreBoard& board, const ScoreSettings& settings);

  // Sequenced routines; start them on the owner.
  engine::Routine PostScoreToServer(std::string name, int score, int rank, int grp);
  engine::Routine GetScoreFromServer();

  // The hash a post carries: lowercase MD5 of name + score + rank + grp + secret.
  std::string PostHash(std::string_view name, int score, int rank, int grp) const;
  bool enabled() const { return !PostScoreUrl.empty(); }
  // The "table is off" line is written once a run; tests start a run afresh.
  static bool off_logged;
  // Requests started and not yet finished (the attract mode waits on them).
  int busy() const { return *busy_; }

  std::string secretKey;
  std::string PostScoreUrl;
  std::string GetHighscoreUrl;
  std::string ServerScoreString;
  int grp = 0;
  engine::net::RequestDesc limits = k_limits;

 private:
  bool off();
  // Applies a table reply: true when it was well formed and stored.
  bool StoreTable(const std::string& body);

  ScoreBoard& board_;
  // Shared with the routines, which may be torn down after the client.
  std::shared_ptr<int> busy_ = std::make_shared<int>(0);
};

// The high-score screen's road to the global service: the client's two routines, run on the
// screen, with the screen's tables and panel behind the client's ScoreBoard.
#include "engine/core/world.h"
#include "game/scores/high_scores.h"
#include "game/scores/score_client.h"
#include "game/scores/score_service.h"

namespace score_service {

namespace {

class ScreenBoard final : public ScoreBoard {
 public:
  explicit ScreenBoard(HighScores& screen) : screen_(screen) {}
  void ShowPleaseWait(bool visible) override { screen_.ShowPleaseWait(visible); }
  void SetGlobalEntry(int k, const std::string& name, int score, int rank) override {
    Highscores_struct& e = HighScores::GScores.at(static_cast<std::size_t>(k));
    e.UserName = name;
    e.SetScore(score, rank);
  }
  void SaveLocalScores() override { screen_.SaveLocalScores(); }
  void UpdateScores() override { screen_.UpdateScores(); }
  void GetScoreFromServer() override { screen_.GetScoreFromServer(); }
  void ShowOffline() override { screen_.ShowPleaseWait(true, HighScores::k_offline_line); }

 private:
  HighScores& screen_;
};

ScoreSettings settings() { return read_score_settings(engine::world().data_dir(), &engine::world().log()); }

}  // namespace

// Each routine keeps its client and the board in its own frame, so both end with it, and so with
// the screen that runs it.
engine::Routine PostScoreToServer(HighScores& screen, std::string name, int score, int rank, int grp) {
  ScreenBoard board(screen);
  ScoreClient client(board, settings());
  client.grp = grp;
  co_await client.PostScoreToServer(std::move(name), score, rank, grp);
}

engine::Routine GetScoreFromServer(HighScores& screen) {
  ScreenBoard board(screen);
  ScoreClient client(board, settings());
  client.grp = screen.grp;
  co_await client.GetScoreFromServer();
}

}  // namespace score_service

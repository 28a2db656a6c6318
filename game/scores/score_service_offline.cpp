// No client for the global service in this build. Both routines end as a download that found no
// service does: the tables are saved and the rows redrawn (so an entry just filed shows on the
// board), and the please-wait panel says the screen is offline.
#include "game/scores/high_scores.h"
#include "game/scores/score_service.h"
#include "game/shell/diagnostics.h"

namespace score_service {

namespace {
void offline(HighScores& screen) {
  screen.ShowPleaseWait(true, HighScores::k_offline_line);
  screen.SaveLocalScores();
  screen.UpdateScores();
  D::log("High scores: no global service in this build; showing the stored copy of the global table");
}
}  // namespace

// A reply never comes in the instant of its request: the filing that starts the post finishes first.
engine::Routine PostScoreToServer(HighScores& screen, std::string /*name*/, int /*score*/, int /*rank*/, int /*grp*/) {
  co_await engine::next_frame();
  offline(screen);
  co_return;
}

engine::Routine GetScoreFromServer(HighScores& screen) {
  co_await engine::next_frame();
  offline(screen);
  co_return;
}

}  // namespace score_service

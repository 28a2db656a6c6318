// No client for the global service in this build: the screen shows the cached global table and
// says it is offline.
#include "game/scores/high_scores.h"
#include "game/scores/score_service.h"
#include "game/shell/diagnostics.h"

namespace score_service {

namespace {
void offline(HighScores& screen) {
  screen.ShowPleaseWait(true, HighScores::k_offline_line);
  D::log("High scores: no global service in this build; showing the stored copy of the global table");
}
}  // namespace

engine::Routine PostScoreToServer(HighScores& screen, std::string /*name*/, int /*score*/, int /*rank*/, int /*grp*/) {
  offline(screen);
  co_return;
}

engine::Routine GetScoreFromServer(HighScores& screen) {
  offline(screen);
  co_return;
}

}  // namespace score_service

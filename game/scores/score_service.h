// The global high-score service as the high-score screen sees it: two sequenced routines that the
// screen starts and owns, so they end with it. PostScoreToServer sends one filed entry;
// GetScoreFromServer fetches the group's table into HighScores::GScores, then saves the tables
// and redraws the rows (HighScores::SaveLocalScores, UpdateScores). Both keep the screen's
// please-wait panel (HighScores::ShowPleaseWait) up while they wait.
//
// score_service_client.cpp runs them on the game's client (score_client.h). With no service
// address set, nothing is sent: the rows are redrawn after the filing and the panel says the
// screen is offline instead of waiting for ever.
#pragma once

#include <string>

#include "engine/core/routine.h"

class HighScores;

namespace score_service {

engine::Routine PostScoreToServer(HighScores& screen, std::string name, int score, int rank, int grp);
engine::Routine GetScoreFromServer(HighScores& screen);

}  // namespace score_service

// The attract mode's pilot on the high-score screen with a real service behind it: it files its
// name, and leaves only once the table has arrived, however far game time runs ahead.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

#include "game/battle/gen.h"
#include "game/scores/attract_pilot.h"
#include "game/scores/high_scores.h"
#include "game/scores/names.h"
#include "game/shell/secured_store.h"
#include "tests/support/harness.h"
#include "tests/support/local_http.h"

namespace {

TEST(AttractPilot, StaysOnTheScoresScreenUntilTheTableArrives) {
  engine::testing::LocalHttp service;
  std::atomic<bool> table_sent{false};
  std::atomic<int> posts{0};
  std::string posted;
  service.server().Post("/game_images/brinewake/PHPGroups/postScoreGroups.php",
                        [&](const httplib::Request& rq, httplib::Response& rs) {
                          posted = rq.body;
                          ++posts;
                          rs.set_content("done", "text/plain");
                        });
  service.server().Post("/game_images/brinewake/PHPGroups/getHighscoreGroups.php",
                        [&](const httplib::Request&, httplib::Response& rs) {
                          service.hang(posts > 0 ? 1.0 : 0.0);  // the download after the post is slow
                          rs.set_content("PILOT\t4250\t3\n", "text/plain");
                          table_sent = posts > 0;
                        });
  service.start();
  setenv("BRINEWAKE_SCORES_URL", service.url().c_str(), 1);

  engine::testing::Harness h;
  Gen::Reset();
  Vaultrix::Forget();
  Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
  Vaultrix::SetInt("CurrentScore", 4250);
  Vaultrix::SetInt("Rank", 3);
  Vaultrix::Save();
  engine::Object& pilot = h.world().create_object("Pilot");
  pilot.set_survives_load(true);
  pilot.add<AttractPilot>();
  h.load(scores::names::HighScores);

  // Step frames as fast as they come until the menu is on its way, or a wall-clock limit.
  HighScores* hs = nullptr;
  bool panel_when_leaving = true, table_when_leaving = false;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  double game_seconds_waited = 0;
  while (std::chrono::steady_clock::now() < until) {
    h.step();
    if (engine::Object* o = h.world().find(scores::names::HighScores)) hs = o->get<HighScores>();
    if (hs != nullptr && hs->leaving) {
      panel_when_leaving = hs->PleaseWaitPanel->active_self();
      table_when_leaving = table_sent;
      game_seconds_waited = h.world().clock().time();
      break;
    }
  }
  unsetenv("BRINEWAKE_SCORES_URL");
  Vaultrix::Forget();
  ASSERT_NE(hs, nullptr);
  ASSERT_TRUE(hs->leaving) << "the pilot never left the screen";
  EXPECT_EQ(posted.substr(0, 11), "name=PILOT&");
  EXPECT_TRUE(table_when_leaving);
  EXPECT_FALSE(panel_when_leaving);
  EXPECT_EQ(HighScores::GScores[0].UserName, "PILOT");
  EXPECT_GT(game_seconds_waited, 10.0);  // game time ran on while the wall clock waited
}

}  // namespace

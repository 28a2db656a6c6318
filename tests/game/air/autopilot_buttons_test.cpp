// The attract mode's pilot uses the launcher buttons as a player would, by touching them.
#include <gtest/gtest.h>

#include "game/battle/autopilot.h"
#include "game/battle/pause.h"
#include "tests/game/air/crates_fixture.h"

namespace {

TEST(AutopilotButtons, CallsACrateWhenTheHullIsLowAndLobsMinesWhileShipsAreInPlay) {
  battle_test::Battle b;
  engine::Object& pilot = b.h.world().create_object("Autopilot");
  pilot.transform().set_position({0, 0.4f, 58});
  pilot.add<Autopilot>();
  Game::numshipsinplay = 0;
  b.game().nexttime = 1e9f;  // no ships yet
  for (int f = 0; f < 60 * 8; ++f) {
    Score::health = 6;
    b.h.step();
  }
  // A whole hull and an empty sea: neither button is worth a press.
  EXPECT_EQ(BattleTally::crates_called, 0);
  EXPECT_EQ(BattleTally::mines_laid, 0);

  Score::SetHealth(3);
  b.game().nexttime = 0;
  b.h.step_seconds(12);
  EXPECT_EQ(BattleTally::crates_called, 1);
  EXPECT_GE(BattleTally::mines_laid, 1);
  EXPECT_LE(BattleTally::mines_laid, 2);  // ten seconds apart
}

// A paused battle left paused would stop the attract mode's clock for the rest of the run.
TEST(AutopilotButtons, ResumesABattleItFindsPaused) {
  battle_test::Battle b;
  engine::Object& pilot = b.h.world().create_object("Autopilot");
  pilot.transform().set_position({0, 0.4f, 58});
  pilot.add<Autopilot>();
  b.h.step_seconds(1);
  b.h.world().find("Pause")->get<Pause>()->OnPausePressed();
  ASSERT_TRUE(Pause::paused());
  for (int f = 0; f < 4; ++f) b.h.step();
  EXPECT_FALSE(Pause::paused());
  double t = b.h.world().clock().time();
  b.h.step_seconds(1);
  EXPECT_GT(b.h.world().clock().time(), t + 0.9);
}

}  // namespace

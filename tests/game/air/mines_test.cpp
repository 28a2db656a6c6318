#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_system.h"
#include "game/battle/layers.h"
#include "game/battle/pause.h"
#include "tests/game/air/crates_fixture.h"

namespace {

using crates_test::Crates;
using S = ShipTypes;
using St = Vessel::State;

// A handle, so a mine that blows up early reads as gone instead of dangling.
engine::Ref<engine::Object> only_mine(Crates& a) {
  auto mines = a.live("Mine");
  return mines.size() == 1 ? engine::Ref<engine::Object>(mines[0]) : engine::Ref<engine::Object>();
}

// The player's road: a tap on the ready button lobs a mine from above the bow onto a lane, where
// it lands with a splash, loses its body and settles on the lane's depth.
TEST(Mines, ATapLobsAMineThatSplashesDownAndSettlesOnALane) {
  Crates a;
  a.h.step();
  ASSERT_TRUE(a.button("MineButton").interactable());
  a.tap("MineButton");
  engine::Ref<engine::Object> mine = only_mine(a);
  ASSERT_TRUE(mine);
  EXPECT_EQ(Mines::minesactive, 1);
  EXPECT_EQ(BattleTally::mines_laid, 1);
  EXPECT_FALSE(a.button("MineButton").interactable());
  a.h.step();
  EXPECT_EQ(a.w().find("MineButton")->find_child("Countdown")->get<engine::ui::Label>()->text(), "10");

  // Up and over on its arc, then down past the surface.
  float top = 0;
  for (int i = 0; i < 600 && mine && !mine->get<Mine>()->bobing; ++i) {
    a.h.step();
    if (mine) top = std::max(top, mine->transform().position().y);
  }
  ASSERT_TRUE(mine) << "blew up before it landed";
  ASSERT_TRUE(mine->get<Mine>()->bobing);
  EXPECT_GT(top, 5);
  // Code holds it on the water from here: its body is switched off.
  ASSERT_NE(mine->get<engine::Body>(), nullptr);
  EXPECT_FALSE(mine->get<engine::Body>()->enabled());
  EXPECT_FALSE(mine->get<engine::Body>()->simulated());
  a.h.step();
  EXPECT_EQ(a.count("MineSplash"), 1u);
  EXPECT_EQ(a.plays("mine_splash"), 1u);
  glm::vec3 landed = mine->transform().position();
  EXPECT_GE(landed.z, 60);
  EXPECT_LE(landed.z, 190);
  EXPECT_LE(std::abs(landed.x), Gen::calc_cone(landed.z) + 2);

  a.h.step_seconds(2.1f);
  EXPECT_EQ(a.count("MineSplash"), 0u);
  a.h.step(1000);  // at most ten units of drift, a hundredth a frame
  ASSERT_TRUE(mine);
  EXPECT_EQ(static_cast<int>(mine->transform().position().z) % 10, 0);
  EXPECT_LE(std::abs(mine->transform().position().y), 0.5f);
}

// Thrown onto the lanes, whichever way the screen is held: no mine settles where no ship runs.
TEST(Mines, MinesSettleOnLaneDepthsInLandscapeAndPortrait) {
  for (engine::Screen screen : {engine::Screen{}, engine::Screen{.width = 768, .height = 1024}}) {
    Crates a("gamescene", screen);
    SCOPED_TRACE(Gen::landscape ? "landscape" : "portrait");
    Mines& launcher = *a.w().find("Mines")->get<Mines>();
    for (int i = 0; i < 36; ++i) launcher.launchmine();
    a.h.step_seconds(20);  // thrown, landed and drifted home
    auto mines = a.live("Mine");
    ASSERT_EQ(mines.size(), 36u);
    float nearest = Game::lane_depth(0, Gen::landscape), farthest = Game::lane_depth(11, Gen::landscape);
    for (engine::Object* m : mines) {
      int z = static_cast<int>(m->transform().position().z);
      EXPECT_EQ(z % 10, 0) << z;
      EXPECT_GE(z, nearest);
      EXPECT_LE(z, farthest);
    }
  }
}

TEST(Mines, TwoPressesWithinTenSecondsLaunchOneMine) {
  Crates a;
  a.h.step();
  // Two clicks in one frame, before the launcher looks again, and one more five seconds on.
  a.w().find("Mines")->send("OnLaunchMine");
  a.w().find("Mines")->send("OnLaunchMine");
  a.h.step();
  EXPECT_EQ(a.count("Mine"), 1u);
  a.h.step_seconds(5);
  a.tap("MineButton");
  a.w().find("Mines")->send("OnLaunchMine");
  EXPECT_EQ(a.count("Mine"), 1u);
  EXPECT_EQ(Mines::minesactive, 1);
  a.h.step_seconds(5);
  a.tap("MineButton");
  EXPECT_EQ(a.count("Mine"), 2u);
}

TEST(Mines, WithSixAfloatTheButtonStaysOffUntilOneBlowsUp) {
  Crates a;
  for (int i = 0; i < 6; ++i) a.mine_at({-60.0f + 20 * static_cast<float>(i), -0.1f, 100});
  a.h.step_seconds(30);
  EXPECT_FALSE(a.button("MineButton").interactable());
  EXPECT_EQ(a.w().find("MineButton")->find_child("Countdown")->get<engine::ui::Label>()->text(), "FULL");
  a.w().find("Mines")->send("OnLaunchMine");
  a.h.step();
  EXPECT_EQ(a.count("Mine"), 6u);

  // Two hulls running into one in the same step blow it up once and free one place.
  engine::Object& left = a.block("left", k_layer_ship, {-63.5f, 0, 100});
  engine::Object& right = a.block("right", k_layer_ship, {-56.5f, 0, 100});
  for (int i = 0; i < 30 && a.count("Mine") == 6; ++i) {
    left.transform().translate({0.25f, 0, 0});
    right.transform().translate({-0.25f, 0, 0});
    a.h.step();
  }
  EXPECT_EQ(a.count("Mine"), 5u);
  EXPECT_EQ(Mines::minesactive, 5);
  EXPECT_EQ(a.fired(PoolName::ShipExplosion), 1);
  a.h.step();
  EXPECT_TRUE(a.button("MineButton").interactable());
  EXPECT_EQ(a.w().find("MineButton")->find_child("Countdown")->get<engine::ui::Label>()->text(), "");
}

struct DriftCase {
  float landed_z;
  float settles_at;  // its depth's whole part once it stops
};

TEST(Mines, AfloatMinesDriftForwardOntoTheNextLaneDepthAndStop) {
  for (DriftCase c : {DriftCase{93.4f, 100}, DriftCase{90.6f, 90}, DriftCase{179.99f, 180}, DriftCase{71.0f, 80}}) {
    SCOPED_TRACE(c.landed_z);
    Crates a;
    engine::Ref<engine::Object> m = a.mine_at({5, -0.05f, c.landed_z});
    a.h.step(2);
    ASSERT_TRUE(m && m->get<Mine>()->bobing);
    EXPECT_NEAR(m->transform().position().z, c.landed_z, 0.03f);
    // 0.01 a frame, however long the frames.
    a.h.step(1000);
    ASSERT_TRUE(m);
    float z = m->transform().position().z;
    EXPECT_EQ(static_cast<int>(z), static_cast<int>(c.settles_at));
    a.h.step(100);
    EXPECT_EQ(m->transform().position().z, z);
  }
}

TEST(Mines, AMineTouchedInFlightExplodesWhereItIs) {
  Crates a;
  a.h.step();
  a.tap("MineButton");
  engine::Ref<engine::Object> mine = only_mine(a);
  ASSERT_TRUE(mine);
  a.h.step(20);
  ASSERT_TRUE(mine);
  glm::vec3 at = mine->transform().position();
  ASSERT_GT(at.y, 2);
  a.block("mast", k_layer_ship, at + mine->get<engine::Body>()->velocity() * (1.0f / 60), glm::vec3(3));
  a.h.step();
  EXPECT_EQ(a.count("Mine"), 0u);
  EXPECT_EQ(Mines::minesactive, 0);
  std::vector<glm::vec3> blasts = a.shown(PoolName::ShipExplosion);
  ASSERT_EQ(blasts.size(), 1u);
  EXPECT_LT(glm::length(blasts[0] - at), 2.0f);
  EXPECT_EQ(a.fired(PoolName::ShipExplosion), 1);
}

TEST(Mines, AfloatMinesRockOnWhilePausedAndFreezeOnceTheBattleStops) {
  Crates a;
  engine::Ref<engine::Object> m = a.mine_at({0, -0.05f, 93.4f});
  a.h.step(5);
  ASSERT_TRUE(m);
  auto* pause = a.w().find("Pause")->get<Pause>();
  pause->OnPausePressed();
  glm::vec3 before = m->transform().position();
  a.h.step(30);
  // Bobbing and drifting are counted in frames, and go on under the stopped clock.
  EXPECT_NEAR(m->transform().position().z - before.z, 0.3f, 1e-3f);
  EXPECT_NE(m->transform().position().y, before.y);
  // Nothing is thrown while the clock stands still, even by a press that gets through.
  a.w().find("Mines")->send("OnLaunchMine");
  a.h.step();
  EXPECT_EQ(a.count("Mine"), 1u);
  pause->OnPausePressed();

  Game::state = gamestate::IN_GAMEOVER;
  a.h.step();
  ASSERT_TRUE(m);
  before = m->transform().position();
  a.h.step(60);
  EXPECT_EQ(m->transform().position(), before);
  EXPECT_FALSE(a.button("MineButton").interactable());
  // A contact still sets it off.
  engine::Object& ram = a.block("ram", k_layer_ship, before + glm::vec3(-6, 0, 0));
  for (int i = 0; i < 30 && m; ++i) {
    ram.transform().translate({0.5f, 0, 0});
    a.h.step();
  }
  EXPECT_FALSE(m);
  EXPECT_EQ(a.fired(PoolName::ShipExplosion), 1);
}

TEST(Mines, AFrigateThatRunsIntoAMineSinks) {
  Crates a;
  fleet_test::Placed frigate = a.spawn(S::FRIGATE, {-150, 3, 120}, 200, 5);
  a.mine_at({-120, -0.05f, 120});
  for (int i = 0; i < 60 * 60 && frigate->state != St::SINKING; ++i) a.play(1.0f / 60);
  EXPECT_EQ(frigate->state, St::SINKING);
  EXPECT_EQ(a.count("Mine"), 0u);
  EXPECT_EQ(Mines::minesactive, 0);
  EXPECT_EQ(BattleTally::mine_kills, 1);
  EXPECT_EQ(a.fired(PoolName::ShipExplosion), 1);
}

}  // namespace

// What the fleet fires, flown by the physics engine from the nearest and the farthest lanes, and
// the contacts that decide hits, made by real bodies.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "game/battle/score.h"
#include "game/battle/submarine.h"
#include "game/fleet/enemy_torpedo.h"
#include "tests/game/fleet/fleet_fixture.h"

namespace {

using fleet_test::Fleet;
using fleet_test::Placed;

// Game seconds until the submarine loses a point of health, or -1 within `limit`.
float time_to_hit(Fleet& f, float limit) {
  float t0 = f.now();
  for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
    f.h.step();
    if (Score::health < 6) return f.now() - t0;
  }
  return -1;
}

// Drop points in front of the nearest and the farthest lane, to either side.
const glm::vec3 k_drops[] = {{-30, 5, 60}, {25, 5, 180}, {0, 8, 180}};

TEST(Flight, DepthChargesArcOntoTheSubmarineFromEveryLane) {
  for (glm::vec3 at : k_drops) {
    Fleet f;
    engine::Ref<engine::Object> o = f.w().create("depthcharge", at);
    o->get<DepthCharge>()->root = o;
    float t = time_to_hit(f, 10);
    EXPECT_GT(t, 0.5f) << at.z;
    EXPECT_FALSE(o);
    auto blasts = f.shown(PoolName::ChargeExplosion);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0].y, 6);
    EXPECT_EQ(blasts[0].z, 20);
    EXPECT_NEAR(blasts[0].x, 0, 1.5f) << "aimed at the submarine";
  }
}

TEST(Flight, ShellsArriveWithinTheirFourSecondsFromEveryLane) {
  for (glm::vec3 at : k_drops) {
    Fleet f;
    PoolManager::Activate(PoolName::Shell, at, {1, 0, 0, 0}, 4.0f, "Fire", 0);
    float t = time_to_hit(f, 4);
    EXPECT_GT(t, 0) << at.z;
    EXPECT_LT(t, 3.5f) << at.z;
  }
}

TEST(Flight, AMissileFromTheFarthestLaneArrivesWellWithinItsTenSeconds) {
  Fleet f;
  f.w().create("AT4Shell", {30, 7.5f, 195});
  float t = time_to_hit(f, 10);
  EXPECT_GT(t, 2.0f);
  EXPECT_LT(t, 8.0f);
}

engine::Ref<engine::Object> player_torpedo(Fleet& f, glm::vec3 from, glm::vec3 to) {
  // The torpedo runs along its right axis.
  glm::vec3 d = glm::normalize(to - from);
  engine::Ref<engine::Object> t = f.w().create("Tigerfish", from, engine::math::look_rotation({-d.z, 0, d.x}));
  t->get<Torpedo>()->root = t;
  ++Sub::TorpedosInPlay;
  return t;
}

TEST(Flight, APlayerTorpedoHitsAVesselThroughItsCollider) {
  Fleet f;
  Placed frigate = f.spawn(ShipTypes::FRIGATE, {0, 3, 100}, 100);
  frigate->ship_speed = 0;
  engine::Ref<engine::Object> t = player_torpedo(f, {0, -0.6f, 36}, {0, -0.6f, 100});
  for (int i = 0; i < 180 && t; ++i) f.play(1.0f / 60);
  EXPECT_FALSE(t);
  EXPECT_EQ(frigate->hits_recieved, 1);
  EXPECT_EQ(Score::score, 50);
  EXPECT_EQ(f.shown(PoolName::ShipExplosion).size(), 1u);
}

// A torpedo still running when the battle ends strikes, explodes and sounds, but the score is
// final from the game-over moment: what is stored is what the HUD showed then.
TEST(Flight, AHitAfterGameOverExplodesButTheStoredScoreIsTheFinalOne) {
  Fleet f;
  Placed frigate = f.spawn(ShipTypes::FRIGATE, {0, 3, 100}, 100);
  frigate->ship_speed = 0;
  Score::Addscore(1000);
  engine::Ref<engine::Object> t = player_torpedo(f, {0, -0.6f, 36}, {0, -0.6f, 100});
  f.play(0.2f);
  Score::health = 0;
  for (int i = 0; i < 180 && t; ++i) f.h.step();
  ASSERT_FALSE(Game::game_running());
  EXPECT_FALSE(t);
  EXPECT_EQ(f.shown(PoolName::ShipExplosion).size(), 1u);
  EXPECT_EQ(Score::score, 1000);
  EXPECT_EQ(f.w().find("ScoreCount")->get<engine::ui::Label>()->text(), "0001000");
  EXPECT_EQ(Vaultrix::GetInt("CurrentScore", -1), 1000);
}

TEST(Flight, APlayerTorpedoShootsDownAnEnemyTorpedo) {
  Fleet f;
  engine::Ref<engine::Object> enemy = f.w().create("tigerfishPT2", {0, -0.6f, 120});
  player_torpedo(f, {0, -0.6f, 36}, {0, -0.6f, 120});
  for (int i = 0; i < 180 && enemy; ++i) f.play(1.0f / 60);
  EXPECT_FALSE(enemy);
  EXPECT_EQ(Score::score, 500);
  bool at_height_one = false;
  for (glm::vec3 b : f.shown(PoolName::ChargeExplosion)) at_height_one |= b.y == 1;
  EXPECT_TRUE(at_height_one);
}

}  // namespace

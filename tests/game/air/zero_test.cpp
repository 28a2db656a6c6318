#include "game/air/zero.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/audio/audio_source.h"
#include "engine/render/particle_system.h"
#include "game/air/path_line.h"
#include "game/battle/autopilot.h"
#include "game/battle/submarine.h"
#include "tests/game/air/air_fixture.h"

namespace {

using air_test::Air;

TEST(Zero, StartsOnOneOfTheFourPathsWithItsEngineRunning) {
  Air a;
  Zero& z = a.zero();
  EXPECT_EQ(z.state, Zero::State::RUNNING);
  EXPECT_EQ(z.health, 10);
  ASSERT_GE(z.line, 0);
  ASSERT_LT(z.line, 4);
  const PathLine* line = ZeroPaths::lines[static_cast<std::size_t>(z.line)].get();
  ASSERT_NE(line, nullptr);
  // One frame flown since its start.
  EXPECT_LT(glm::length(z.transform().position() - line->point_at(z.dist)), 1e-3f);
  EXPECT_NEAR(z.dist, 0.04f / 60.0f, 1e-5f);
  EXPECT_TRUE(z.object().get<engine::AudioSource>()->is_playing());
  EXPECT_FALSE(z.Smoke->is_playing());
  // It flies nose first: its model's nose (-z) points along the path.
  a.h.step(30);
  glm::vec3 ahead = line->point_at(z.dist + 0.02f) - line->point_at(z.dist);
  EXPECT_GT(glm::dot(-z.transform().forward(), glm::normalize(ahead)), 0.999f);
}

TEST(Zero, TenHitsLeaveItFlyingInFullSmokeAndTheEleventhBringsItDown) {
  Air a;
  Zero& z = a.zero();
  Game::numplanesinplay = 2;
  int score = Score::score;
  for (int i = 1; i <= 10; ++i) {
    Air::shoot(z);
    EXPECT_EQ(z.Smoke->emission_rate(), 50.0f - 2.0f * static_cast<float>(10 - i)) << "hit " << i;
  }
  EXPECT_EQ(Score::score - score, 500);
  EXPECT_EQ(z.health, 0);
  EXPECT_TRUE(z.Smoke->is_playing());
  EXPECT_EQ(z.state, Zero::State::RUNNING);
  a.h.step(10);
  EXPECT_EQ(z.state, Zero::State::RUNNING);

  int explosions = a.fired(PoolName::ChargeExplosion);
  Air::shoot(z);
  EXPECT_EQ(Score::score - score, 700);
  EXPECT_EQ(z.state, Zero::State::IDLE);
  EXPECT_EQ(Game::numplanesinplay, 1);
  EXPECT_EQ(Canon::aircraft_shot_down, 1);
  EXPECT_FALSE(engine::any(z.object().get<engine::Body>()->freeze()));
  EXPECT_EQ(z.object().get<engine::ConstantForce>()->force(), glm::vec3(0, -20, 0));
  a.h.step();
  EXPECT_EQ(a.fired(PoolName::ChargeExplosion), explosions + 1);

  // The wreck hit again as it falls: 200 and a blast each time, but counted out only once.
  glm::vec3 y0 = z.transform().position();
  Air::shoot(z);
  a.h.step();
  EXPECT_EQ(Score::score - score, 900);
  EXPECT_EQ(a.fired(PoolName::ChargeExplosion), explosions + 2);
  EXPECT_EQ(Game::numplanesinplay, 1);
  EXPECT_EQ(Canon::aircraft_shot_down, 1);
  a.h.step(20);
  EXPECT_LT(z.transform().position().y, y0.y - 1.0f);  // falling
}

TEST(Zero, AWreckReachingTheSeaSplashesWithoutASecondReport) {
  Air a;
  Zero& z = a.zero();
  engine::Ref<engine::Object> plane = &z.object();
  Game::numplanesinplay = 2;
  z.health = 0;
  Air::shoot(z);
  ASSERT_EQ(Game::numplanesinplay, 1);
  float after_kill = Game::NextPlaneTime;
  // Real physics brings it down: gravity and the constant force, into the sea's plane.
  for (int i = 0; i < 60 * 10 && plane; ++i) a.h.step();
  EXPECT_FALSE(plane);
  EXPECT_NE(a.w().find("SplashEffect"), nullptr);
  EXPECT_EQ(Game::numplanesinplay, 1);
  EXPECT_EQ(Game::NextPlaneTime, after_kill);
}

TEST(Zero, AFlyingAircraftThatTouchesTheSeaIsReportedThen) {
  Air a;
  Zero& z = a.zero();
  Air::hit(z, k_layer_sea);
  Air::hit(z, k_layer_sea);  // a second contact in the same step
  EXPECT_EQ(Game::numplanesinplay, 0);
  EXPECT_NEAR(Game::NextPlaneTime, a.now() + 30.0f, 0.01f);
  a.h.step();
  EXPECT_EQ(a.live("SplashEffect").size(), 1u);
  EXPECT_EQ(a.live("zero").size(), 0u);
  // Other layers are ignored.
  Zero& z2 = a.zero();
  for (int layer : {k_layer_ship, k_layer_torpedo, k_layer_enemy_weapon}) Air::hit(z2, layer);
  EXPECT_EQ(z2.health, 10);
  EXPECT_EQ(z2.state, Zero::State::RUNNING);
}

TEST(Zero, DropsATorpedoOnlyOnLeavingADropZoneItEntered) {
  Air a;
  Zero& z = a.zero();
  engine::TriggerEvent zone;
  z.on_trigger_exit(zone);  // made inside a zone, it never entered one
  a.h.step();
  EXPECT_TRUE(a.live("tigerfishPT").empty());
  z.on_trigger_enter(zone);
  glm::vec3 at = z.transform().position();
  z.on_trigger_exit(zone);
  EXPECT_FALSE(z.armed);
  auto dropped = a.fresh<EnemyTorpedo>("tigerfishPT");
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_LT(glm::length(dropped[0]->transform().position() - at), 1e-3f);
}

TEST(Zero, EveryPathCrossesDropZonesOnEachLap) {
  for (int path = 0; path < ZeroPaths::k_paths; ++path) {
    Air a;
    Zero& z = a.zero();
    z.line = path;
    z.dist = 0;
    int dropped = 0;
    for (int i = 0; i < 60 * 25; ++i) {
      Score::health = 6;
      a.h.step();
      // Made in this frame's physics step, started in its start pass.
      for (engine::Object* t : a.live("tigerfishPT"))
        if (std::abs(t->get<EnemyTorpedo>()->dietime - (a.now() + EnemyTorpedo::k_life)) < 1e-4f) ++dropped;
    }
    // Its own two zones, and perhaps one of a path it crosses.
    EXPECT_GE(dropped, 2) << "path " << path;
    EXPECT_LE(dropped, 4) << "path " << path;
  }
}

TEST(Zero, AFlakBurstPutOnItByAFingerHitsIt) {
  Air a;
  Zero& z = a.zero();
  a.h.step(60);
  // The touch leads it by the frame the touch waits for and the step the burst waits for.
  for (int i = 0; i < 4 && z.health == 10; ++i) {
    a.h.touch_begin(1, a.screen_of(z.transform().position()));
    a.h.step(3);
    a.h.touch_end(1);
    a.h.step(10);
  }
  EXPECT_LT(z.health, 10);
  EXPECT_GE(z.health, 8);  // a burst and its bullet at most each time
}

struct HoldCase {
  const char* name;
  bool paused;  // else the battle is over
};
void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class ZeroHolds : public ::testing::TestWithParam<HoldCase> {};

TEST_P(ZeroHolds, HoldsItsPlaceOnThePath) {
  Air a;
  Zero& z = a.zero();
  a.h.step(30);
  engine::Object* prop = z.Prop.get();
  glm::quat spin = prop->transform().local_rotation();
  glm::vec3 at = z.transform().position();
  float dist = z.dist;
  if (GetParam().paused) a.w().clock().set_time_scale(0);
  else Game::state = gamestate::IN_GAMEOVER;
  a.h.step(30);
  EXPECT_EQ(z.dist, dist);
  EXPECT_LT(glm::length(z.transform().position() - at), 1e-4f);
  auto* engine_sound = z.object().get<engine::AudioSource>();
  if (GetParam().paused) {
    // Its turn is counted in frames.
    EXPECT_GT(engine::math::angle(prop->transform().local_rotation(), spin), 1.0f);
    EXPECT_TRUE(engine_sound->is_playing());
  } else {
    EXPECT_EQ(prop->transform().local_rotation(), spin);
    EXPECT_FALSE(engine_sound->is_playing());
  }
}

INSTANTIATE_TEST_SUITE_P(Zero, ZeroHolds,
                         ::testing::Values(HoldCase{"WhilePaused", true}, HoldCase{"AfterTheBattle", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The autopilot works the gun and the torpedoes at once, as two fingers would: the gun's finger
// lets go as the torpedo finger comes down, so it never stands first in the touch list for long
// and never stops the submarine firing.
TEST(ZeroAutopilot, ShootsAircraftDownWhileTorpedoesKeepLeaving) {
  Air a("gamesceneMayhem");
  a.game().nexttime = 0;  // ships again, to fire torpedoes at
  engine::Object& pilot = a.w().create_object("Autopilot");
  pilot.transform().set_position({0, 0.4f, 58});
  pilot.add<Autopilot>();
  a.zero();
  a.zero();
  Sub::MaxTorpedos = 1000;  // the fire interval alone spaces them
  a.play(40);
  EXPECT_GT(a.plays("deck_gun"), 20u);
  EXPECT_GT(a.plays("torpedo_launch"), 15u);
  EXPECT_GE(Canon::aircraft_shot_down, 1);
}

}  // namespace

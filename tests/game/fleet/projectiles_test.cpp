#include <gtest/gtest.h>

#include "engine/audio/null/null_audio.h"
#include "engine/render/mesh_renderer.h"
#include "game/battle/score.h"
#include "tests/game/fleet/fleet_fixture.h"

namespace {

using fleet_test::Fleet;

// A depth charge dropped at `at` as a ship drops one.
engine::Ref<engine::Object> charge(Fleet& f, glm::vec3 at) {
  engine::Ref<engine::Object> o = f.w().create("depthcharge", at);
  o->get<DepthCharge>()->root = o;
  return o;
}

void touch(engine::Object& o) {
  engine::Contact c;
  c.other_layer = 13;
  for (auto& comp : o.components())
    if (auto* b = dynamic_cast<engine::Behaviour*>(comp.get())) b->on_contact(c);
}

TEST(DepthCharge, HitsTheSubmarineAtZTwentyAndComingDownShortIsHarmless) {
  Fleet f;
  engine::Ref<engine::Object> hit = charge(f, {3, 4, 20});  // z = 20 exactly counts
  engine::Ref<engine::Object> short_ = charge(f, {-5, -0.5f, 60});
  f.h.step();
  EXPECT_FALSE(hit);
  EXPECT_FALSE(short_);
  EXPECT_EQ(Score::health, 5);
  EXPECT_EQ(Score::score, 0);
  auto blasts = f.shown(PoolName::ChargeExplosion);
  ASSERT_EQ(blasts.size(), 1u);  // only the hit blows up, over the submarine
  EXPECT_NEAR(blasts[0].x, 3, 1.0f);  // where it was when it arrived
  EXPECT_EQ(blasts[0].y, 6);
  EXPECT_EQ(blasts[0].z, 20);
  EXPECT_EQ(f.plays("depth_launch"), 2u);
  EXPECT_EQ(f.plays("whistle1") + f.plays("whistle2"), 2u);
  f.h.step_seconds(3.1f);
  EXPECT_TRUE(f.shown(PoolName::ChargeExplosion).empty());  // a charge's blast lasts 3 s
}

TEST(DepthCharge, ShotOnItsWayItScoresAndBlowsUpWhereItIs) {
  Fleet f;
  engine::Ref<engine::Object> dc = charge(f, {10, 12, 70});
  f.h.step();
  glm::vec3 at = dc->transform().position();
  touch(*dc);
  touch(*dc);  // a second touch in the same step changes nothing
  f.h.step();
  EXPECT_FALSE(dc);
  EXPECT_EQ(Score::score, 100);
  EXPECT_EQ(Score::health, 6);
  auto blasts = f.shown(PoolName::ChargeExplosion);
  ASSERT_EQ(blasts.size(), 1u);
  EXPECT_NEAR(glm::length(blasts[0] - at), 0, 1e-3);
}

TEST(DepthChargeAndShell, FallSilentAndStopCheckingWhenTheBattleStops) {
  Fleet f;
  f.h.step_seconds(3.0f);  // what the scene's start played has died away
  auto& voices = static_cast<const engine::NullAudioBackend&>(engine::audio(f.w())->backend());
  std::size_t quiet = voices.voice_count();
  engine::Ref<engine::Object> dc = charge(f, {-20, 30, 150});
  engine::Object* s = PoolManager::Activate(PoolName::Shell, {20, 5, 150}, {1, 0, 0, 0}, 4.0f, "Fire", 0);
  f.h.step();
  // Each whistles on its way in, over a launch or gunfire.
  ASSERT_EQ(voices.voice_count(), quiet + 4);
  Game::state = gamestate::IN_GAMEOVER;
  f.h.step();
  EXPECT_EQ(voices.voice_count(), quiet);
  // Nor do they hit the submarine any more.
  dc->transform().set_position({0, 4, 20});
  s->transform().set_position({0, 4, 20});
  f.h.step(10);
  EXPECT_TRUE(dc);
  EXPECT_TRUE(s->active_self());
  EXPECT_EQ(Score::health, 6);
  EXPECT_TRUE(f.shown(PoolName::ChargeExplosion).empty());
}

TEST(Shell, FiredFromThePoolItFliesAtTheSubmarineAndHitsAtZTwenty) {
  Fleet f;
  engine::Object* s = PoolManager::Activate(PoolName::Shell, {0, 5, 90}, {1, 0, 0, 0}, 4.0f, "Fire", 0);
  Shell& shell = *s->get<Shell>();
  EXPECT_EQ(shell.state, Shell::Shellstate::RUNNING);
  EXPECT_TRUE(s->find_child("Model")->get<engine::MeshRenderer>()->enabled());
  EXPECT_EQ(f.plays("gun_fire1") + f.plays("gun_fire2"), 1u);
  EXPECT_EQ(f.plays("whistle1") + f.plays("whistle2"), 1u);
  // The model looks at the submarine.
  glm::vec3 to_target = glm::normalize(fleet::k_player_target - s->transform().position());
  EXPECT_NEAR(glm::dot(s->transform().forward(), to_target), 1.0f, 1e-4);

  s->transform().set_position({1, 3, 20});
  f.h.step();
  EXPECT_EQ(Score::health, 5);
  EXPECT_FALSE(s->active_self());  // straight back to the pool
  auto blasts = f.shown(PoolName::ChargeExplosion);
  ASSERT_EQ(blasts.size(), 1u);
  EXPECT_NEAR(blasts[0].x, 1, 0.2f);
  EXPECT_EQ(blasts[0].y, 6);
  EXPECT_EQ(blasts[0].z, 20);
}

TEST(Shell, FallingShortItGoesInertUntilThePoolTakesItBack) {
  Fleet f;
  engine::Object* s = PoolManager::Activate(PoolName::Shell, {0, 5, 90}, {1, 0, 0, 0}, 4.0f, "Fire", 0);
  s->transform().set_position({0, -1, 50});
  f.h.step();
  EXPECT_EQ(s->get<Shell>()->state, Shell::Shellstate::IDLE);
  EXPECT_TRUE(s->active_self());
  s->transform().set_position({0, -3, 10});  // inert: no hit even once past z = 20
  f.h.step();
  EXPECT_EQ(Score::health, 6);
  EXPECT_TRUE(f.shown(PoolName::ChargeExplosion).empty());
  f.h.step_seconds(4.0f);
  EXPECT_FALSE(s->active_self());

  // Shot down on its way: points, no damage.
  s = PoolManager::Activate(PoolName::Shell, {0, 5, 90}, {1, 0, 0, 0}, 4.0f, "Fire", 0);
  touch(*s);
  EXPECT_EQ(Score::score, 200);
  EXPECT_EQ(Score::health, 6);
  EXPECT_FALSE(s->active_self());
}

TEST(AT4Shell, HitsAtZTwentyEvenAfterTheBattleStopsAndGivesUpAfterTenSeconds) {
  Fleet f;
  Game::state = gamestate::IN_GAMEOVER;
  engine::Ref<engine::Object> m = f.w().create("AT4Shell", {2, 7, 20});
  f.h.step(3);
  EXPECT_FALSE(m);
  EXPECT_EQ(Score::health, 5);
  auto blasts = f.shown(PoolName::ChargeExplosion);
  ASSERT_EQ(blasts.size(), 1u);
  EXPECT_NEAR(blasts[0].x, 2, 0.2f);
  EXPECT_NEAR(blasts[0].y, 7, 0.2f);
  EXPECT_EQ(blasts[0].z, 20);

  // Too far to arrive in its 10 s: it vanishes without effect.
  Game::state = gamestate::IN_PROGRESS;
  engine::Ref<engine::Object> far = f.w().create("AT4Shell", {0, 6, 700});
  f.h.step_seconds(9.9f);
  EXPECT_TRUE(far);
  f.h.step_seconds(0.2f);
  EXPECT_FALSE(far);
  EXPECT_EQ(Score::health, 5);
  EXPECT_EQ(Score::score, 0);

  engine::Ref<engine::Object> shot = f.w().create("AT4Shell", {0, 6, 100});
  f.h.step();
  touch(*shot);
  f.h.step();
  EXPECT_FALSE(shot);
  EXPECT_EQ(Score::score, 100);
  EXPECT_EQ(Score::health, 5);
}

}  // namespace

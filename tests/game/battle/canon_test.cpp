#include "game/battle/canon.h"

#include <gtest/gtest.h>

#include <ostream>

#include <glm/geometric.hpp>

#include "engine/physics/body.h"
#include "engine/render/camera_component.h"
#include "game/battle/gen.h"
#include "game/battle/pool_manager.h"
#include "tests/game/fleet/fleet_fixture.h"

namespace {

using fleet_test::Fleet;

struct Gun : Fleet {
  Gun() { audio = engine::audio(w()); }
  std::size_t shots() { return audio->play_count("deck_gun"); }
  engine::AudioSystem* audio;
};

struct TouchCase {
  const char* name;
  std::vector<glm::vec2> fingers;
  bool paused;
  std::size_t shots_in_a_second;
};
void PrintTo(const TouchCase& c, std::ostream* os) { *os << c.name; }

class CanonTouches : public ::testing::TestWithParam<TouchCase> {};

// 0.125 s between shots: at 60 frames a second a held finger fires on frames 0, 8, ... 56.
TEST_P(CanonTouches, FireAtMostOncePerIntervalFromTheSkyArea) {
  const TouchCase& tc = GetParam();
  Gun g;
  if (tc.paused) g.w().clock().set_time_scale(0);
  for (std::size_t i = 0; i < tc.fingers.size(); ++i) {
    glm::vec2 p = tc.fingers[i];
    if (p.y < 0) p.y = Gen::controlsplit;  // exactly on the split
    g.h.touch_begin(static_cast<int>(i + 1), p);
  }
  g.h.step(60);
  EXPECT_EQ(g.shots(), tc.shots_in_a_second);
  // Each shot puts a burst in the sky and a bullet on its way.
  if (tc.shots_in_a_second > 0) {
    EXPECT_FALSE(g.shown(PoolName::Flak).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Canon, CanonTouches,
    ::testing::Values(TouchCase{"HeldSkyTouch", {{512, 600}}, false, 8},
                      TouchCase{"TwoSkyFingers", {{300, 600}, {700, 650}}, false, 8},
                      TouchCase{"OnTheSplit", {{512, -1}}, false, 0},
                      TouchCase{"SeaTouchFirstThenSky", {{512, 200}, {512, 600}}, false, 8},
                      TouchCase{"SeaOnly", {{512, 200}}, false, 0},
                      TouchCase{"Paused", {{512, 600}}, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Canon, ShotsFlyAlongTheCameraRayFromTheMuzzle) {
  Gun g;
  glm::vec2 at{700, 620};
  engine::math::Ray ray = engine::main_camera(g.w())->screen_point_to_ray(at);
  g.h.touch_begin(1, at);
  g.h.step();
  g.h.touch_end(1);
  g.h.step(2);
  std::vector<glm::vec3> flak = g.shown(PoolName::Flak);
  ASSERT_EQ(flak.size(), 1u);
  EXPECT_LT(glm::length(flak[0] - ray.point(200)), 1e-3f);
  engine::Object* bullet = PoolManager::instance->PoolItems[static_cast<std::size_t>(PoolName::Bullet)][0].get();
  ASSERT_TRUE(bullet->active_self());
  // One push of 9000 over a 0.02 s step on a body of mass 1.
  glm::vec3 v = bullet->get<engine::Body>()->velocity();
  EXPECT_LT(glm::length(v - ray.direction * 180.0f), 0.5f);
  EXPECT_EQ(bullet->transform().local_scale(), Bullet::k_streak);
  glm::vec3 travelled = bullet->transform().position() - Canon::k_muzzle;
  EXPECT_GT(glm::dot(glm::normalize(travelled), ray.direction), 0.999f);
  // The gun on the deck turned to the shot and sounded once.
  Canon& canon = *g.w().find("Canon")->get<Canon>();
  EXPECT_GT(glm::dot(canon.Mount->transform().forward(), ray.direction), 0.999f);
  EXPECT_EQ(g.shots(), 1u);
}

TEST(Canon, ABulletHandedOutAgainWhileFlyingStartsFromRest) {
  Gun g;
  // One bullet in the pool: every shot takes over the one in flight.
  PoolManager::instance->MaxInPool[static_cast<std::size_t>(PoolName::Bullet)] = 1;
  engine::Object* bullet = PoolManager::instance->PoolItems[static_cast<std::size_t>(PoolName::Bullet)][0].get();
  Canon& canon = *g.w().find("Canon")->get<Canon>();
  canon.firecanon(200, 650);
  g.h.step(10);
  // Knocked about in flight: turned into a spark and sent sideways.
  Bullet* b = bullet->get<Bullet>();
  b->on_contact({});
  bullet->get<engine::Body>()->set_velocity({-60, 30, 5});
  EXPECT_EQ(bullet->transform().local_scale(), Bullet::k_spark);

  glm::vec2 at{850, 560};
  engine::math::Ray ray = engine::main_camera(g.w())->screen_point_to_ray(at);
  canon.firecanon(at.x, at.y);
  g.h.step();
  EXPECT_EQ(bullet->transform().local_scale(), Bullet::k_streak);
  EXPECT_LT(glm::length(bullet->get<engine::Body>()->velocity() - ray.direction * 180.0f), 0.5f);
}

}  // namespace

/*
 * Checks how an enemy torpedo ends, whether by reaching the player, running out of time or being
 * shot down, and how a launch flame follows its marker. The tests create objects in a Fleet scene,
 * step the world, then read the shared Score, effect pool and sound log. An engine::Ref turns
 * false once its object is destroyed, which is how an end is seen. For the shoot-down, contacts
 * are passed in by hand, so no colliders have to meet.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/camera_component.h"
#include "game/battle/score.h"
#include "game/fleet/enemy_torpedo.h"
#include "tests/game/fleet/fleet_fixture.h"

namespace {

using fleet_test::Fleet;
using fleet_test::Placed;

void touch(engine::Object& o, int layer) {
  engine::Contact c;
  c.other_layer = layer;
  o.get<EnemyTorpedo>()->on_contact(c);
}

TEST(EnemyTorpedo, StraightFromZ130ItCostsOneHealthAfterAbout3Point7Seconds) {
  for (bool stopped : {false, true}) {
    Fleet f;
    if (stopped) Game::state = gamestate::IN_GAMEOVER;  // torpedoes under way run on
    // Level with the camera, so that it runs straight along -z.
    glm::vec3 eye = engine::main_camera(f.w())->object().transform().position();
    engine::Ref<engine::Object> t = f.w().create("tigerfishPT", {eye.x, eye.y, 130});
    // Still running after 3.6 s and gone 0.2 s later, so the arrival is pinned between 3.6 and 3.8
    // s.
    f.h.step_seconds(3.6f);
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->transform().position().x, eye.x, 1e-3);
    EXPECT_NEAR(t->transform().position().y, eye.y, 1e-3);
    EXPECT_EQ(Score::health, 6);
    f.h.step_seconds(0.2f);
    EXPECT_FALSE(t);
    EXPECT_EQ(Score::health, 5);
    auto blasts = f.shown(PoolName::ChargeExplosion);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0], fleet::k_player_target);
  }
}

TEST(EnemyTorpedo, PingsQuickenAndALongRunEndsHarmlesslyAfterSevenSeconds) {
  Fleet f;
  engine::Ref<engine::Object> t = f.w().create("tigerfishPT2", {40, 0, 300});
  f.h.step();  // it starts
  double t0 = f.w().clock().time();
  f.h.step_seconds(6.85f);
  ASSERT_TRUE(t);
  EXPECT_NEAR(t->transform().position().y, 0, 1e-3) << "the submarine's torpedo runs level";
  f.h.step_seconds(0.2f);
  EXPECT_FALSE(t);
  EXPECT_EQ(Score::health, 6);
  EXPECT_TRUE(f.shown(PoolName::ChargeExplosion).empty());

  std::vector<double> times{t0};
  for (auto& p : engine::audio(f.w())->plays())
    if (p.clip == "sonar_ping") times.push_back(p.time);
  // Each gap is 0.1 s shorter than the last until it stays at 0.2 s. These eleven add up to 5.8 s
  // of the seven-second run, so more pings may follow and the count above is only a minimum.
  const double expected[] = {1.0, 0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.2, 0.2};
  ASSERT_GE(times.size(), 12u);
  for (std::size_t i = 0; i < 11; ++i) EXPECT_NEAR(times[i + 1] - times[i], expected[i], 1.5 / 60) << i;
}

TEST(EnemyTorpedo, ShotDownByATorpedoOrTheGunOnlyFor500AtHeightOne) {
  Fleet f;
  engine::Ref<engine::Object> a = f.w().create("tigerfishPT", {10, 4, 130});
  engine::Ref<engine::Object> b = f.w().create("tigerfishPT2", {-10, 0, 130});
  f.h.step();
  touch(*a, 9);  // a hull, a projectile, the sea: none of them stop it
  touch(*a, 12);
  touch(*a, 4);
  f.h.step();
  ASSERT_TRUE(a);
  // Read before the contacts, because both objects are gone after the next step.
  glm::vec3 pa = a->transform().position(), pb = b->transform().position();
  touch(*a, 10);
  touch(*a, 13);  // once only
  touch(*b, 13);
  f.h.step();
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  // Two torpedoes at 500 each; a second contact that counted would make it 1500.
  EXPECT_EQ(Score::score, 1000);
  EXPECT_EQ(Score::health, 6);
  auto blasts = f.shown(PoolName::ChargeExplosion);
  ASSERT_EQ(blasts.size(), 2u);
  for (glm::vec3 at : {pa, pb}) {
    bool found = false;
    for (glm::vec3 q : blasts) found |= glm::length(q - glm::vec3(at.x, 1, at.z)) < 1e-3f;
    EXPECT_TRUE(found);
  }
}

TEST(LaunchFlame, RidesItsMarkerForOneSecondAndStaysPutIfTheMarkerGoesFirst) {
  Fleet f("gamesceneMayhem");
  Placed d3 = f.spawn(ShipTypes::DESTROYER3, {-150, 0, 140}, 300, 5, -1, 0);
  engine::Object& marker = *d3->RocketLaunchPoint;
  d3->LaunchMissile(marker);
  ASSERT_EQ(f.live("Flame").size(), 1u);
  engine::Ref<engine::Object> flame = f.live("Flame")[0];
  ASSERT_EQ(f.live("AT4Shell").size(), 1u);
  // 50 frames are about 0.83 s, so the flame lives through the whole loop; the 0.2 s after it
  // passes the one-second mark.
  for (int i = 0; i < 50; ++i) {
    f.h.step();
    EXPECT_NEAR(glm::length(flame->transform().position() - marker.transform().position()), 0, 1e-4);
  }
  f.h.step_seconds(0.2f);
  EXPECT_FALSE(flame);

  engine::Ref<engine::Object> loose(&f.w().create_object("Marker"));
  loose->transform().set_position({5, 8, 90});
  d3->LaunchMissile(*loose);
  flame = f.live("Flame")[0];
  f.h.step(10);
  loose->transform().set_position({7, 8, 90});
  f.h.step();
  f.w().destroy(loose);
  f.h.step(10);
  EXPECT_NEAR(glm::length(flame->transform().position() - glm::vec3(7, 8, 90)), 0, 1e-4);
  // With the 21 frames already run this makes 1.15 s, so losing the marker must not prolong the
  // flame.
  f.h.step_seconds(0.8f);
  EXPECT_FALSE(flame);
}

}  // namespace

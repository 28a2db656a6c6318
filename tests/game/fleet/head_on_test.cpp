/*
 * Follows the two torpedo boats that run at the player, and the enemy submarine, from their first
 * frame to their escape or sinking. Each vessel is spawned into a Fleet scene, which steps it
 * once, and is then watched frame by frame through its public fields and the shared Score and Game
 * counters. Hits are mostly handed to the vessel as contacts; the first test uses a real torpedo
 * and collider. Where behaviour is drawn at random, many vessels or launches are sampled and their
 * shares or extremes compared with wide tolerances.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/rotation.h"
#include "game/battle/score.h"
#include "game/battle/submarine.h"
#include "game/fleet/enemy_torpedo.h"
#include "tests/game/fleet/fleet_fixture.h"

namespace {

using fleet_test::Fleet;
using fleet_test::Placed;
using S = ShipTypes;
using St = Vessel::State;

// The argument must not be zero, which would normalize to NaN. The dot product of two results is
// the cosine of the angle between them, so 1 means the same course.
glm::vec3 unit(glm::vec3 v) { return glm::normalize(v); }

// The boats climb from y 3 towards y 6 on their run; the player's torpedoes run at y -0.6 and
// must find them wherever they are, out far, close in and after veering.
TEST(HeadOn, APlayerTorpedoFindsTheBoatOverItsWholeRun) {
  for (S type : {S::PTBOAT2, S::PTBOAT3}) {
    for (float stop_z : {200.0f, 100.0f, 30.0f}) {
      Fleet f("gamesceneMayhem");
      // The boat moves itself to z 300 on its first frame, whatever z is given here, so all three
      // stops lie ahead of it. PTBOAT2, climbing from y 3 at z 300 towards y 6 at z 0, is near y 4
      // at the first stop and y 5 at the second.
      Placed boat = f.spawn(type, {-80, 3, 120}, 100, 7);
      while (boat.position().z > stop_z) f.play(1.0f / 60);
      boat->ship_speed = 0;
      glm::vec3 p = boat.position();
      glm::vec3 from{p.x, -0.6f, p.z - 30};
      // The torpedo runs along its right axis, here straight away from the player.
      engine::Ref<engine::Object> t = f.w().create("Tigerfish", from, engine::math::look_rotation({-1, 0, 0}));
      t->get<Torpedo>()->root = t;
      ++Sub::TorpedosInPlay;
      for (int i = 0; i < 120 && t; ++i) f.play(1.0f / 60);
      EXPECT_EQ(boat->hits_recieved, 1) << fleet::row_of(type).behaviour << " at z " << p.z << ", y " << p.y;
    }
  }
}

TEST(HeadOn, RunsAtItsTargetVeersToTheSideOfItsXAndEscapesBelowMinus35) {
  struct Case {
    S type;
    float x;
    glm::vec3 target, veer;
  };
  // The side is that of the boat's x when it veers, and x 0 counts as left. From x 80, PTBOAT2 has
  // come in to about x 16 by z 60, still right of the centre, so it turns for x 50.
  for (Case c : {Case{S::PTBOAT2, -80, {0, 6, 0}, {-50, 6, 0}}, Case{S::PTBOAT2, 80, {0, 6, 0}, {50, 6, 0}},
                 Case{S::PTBOAT3, -80, {0, 6, 26}, {-50, 6, 0}}, Case{S::PTBOAT3, 0, {0, 6, 26}, {-50, 6, 0}}}) {
    Fleet f("gamesceneMayhem");
    Placed boat = f.spawn(c.type, {c.x, 3, 120}, c.x <= 0 ? 100.0f : -100.0f, 7);
    glm::vec3 from{c.x, 3, 300};
    glm::vec3 p = boat.position();
    EXPECT_NEAR(glm::dot(unit(p - from), unit(c.target - from)), 1.0f, 1e-4) << "runs at its target point";
    glm::quat last = boat.object->transform().rotation();
    bool veered = false;
    float last_z = p.z;
    for (int i = 0; i < 60 * 60 && boat.object; ++i) {
      glm::vec3 before = boat.position();
      f.play(1.0f / 60);
      // The boat can be destroyed inside play, and position() needs a live object; last_z then
      // keeps the last depth seen.
      if (!boat.object) break;
      glm::vec3 now = boat.position();
      last_z = now.z;
      if (!veered && boat->leaving) {
        veered = true;
        EXPECT_LT(now.z, 60);
        EXPECT_GE(before.z, 60);
        EXPECT_NEAR(glm::dot(unit(boat->dir), unit(c.veer - now)), 1.0f, 1e-4);
      } else if (veered) {
        EXPECT_NEAR(glm::dot(unit(now - before), unit(boat->dir)), 1.0f, 1e-4) << "keeps its last course";
        EXPECT_LE(engine::math::angle(last, boat.object->transform().rotation()), 2.01f) << "turns 2 degrees a frame";
      }
      last = boat.object->transform().rotation();
    }
    EXPECT_TRUE(veered);
    EXPECT_FALSE(boat.object);
    // The step that takes the boat below -35 also removes it, so it is last seen less than one
    // unit short of that line.
    EXPECT_GE(last_z, -35.0f);
    EXPECT_LT(last_z, -34.0f);
    EXPECT_EQ(Score::convoy, 1);
    EXPECT_EQ(Game::lanesused[7], 0);
    EXPECT_EQ(Game::numshipsinplay, 0);
  }
}

TEST(HeadOn, HitOnceItRunsAtHalfSpeedTheSecondHitOrOneMineSinksIt) {
  for (S type : {S::PTBOAT2, S::PTBOAT3}) {
    Fleet f("gamesceneMayhem");
    Placed a = f.spawn(type, {-80, 3, 120}, 100, 2);
    Fleet::torpedo(*a);
    // Set after the hit, yet the boat still covers only 6 units in the next second: the halving is
    // applied to the movement and not stored in ship_speed.
    a->ship_speed = 12;
    glm::vec3 p0 = a.position();
    f.h.step(60);
    EXPECT_NEAR(glm::length(a.position() - p0), 6.0f, 1e-3);
    Fleet::torpedo(*a);
    EXPECT_EQ(a->state, St::SINKING);
    EXPECT_EQ(Score::score, 1000);
    Placed b = f.spawn(type, {60, 3, 120}, -100, 3);
    Fleet::mine(*b);
    EXPECT_EQ(b->state, St::SINKING);
    f.play(5);
    EXPECT_FALSE(a.object);
    EXPECT_FALSE(b.object);
    // Three hits at 500 each and two sinkings at 4000 make 9500. The sinking points come during
    // the five seconds of play, as the score was still 1000 when the first boat began to sink.
    EXPECT_EQ(Score::score, 1000 + 500 + 2 * 4000);
    EXPECT_EQ(Game::kills, 2);
  }
}

TEST(TorpedoBoat, AtMostTwoTorpedoesFirstFromTube1AndNoneOnceWithin120) {
  Fleet f("gamesceneMayhem");
  int boats_with_two = 0, torpedoes = 0;
  for (int n = 0; n < 40; ++n) {
    Placed boat = f.spawn(S::PTBOAT3, {n % 2 == 0 ? -60.0f : 60.0f, 3, 120}, 100, 4);
    int fired = 0;
    while (boat.object) {
      // Looked for before play, because a torpedo fired in the step inside spawn would have
      // started by the next frame and no longer count as fresh.
      for (auto* t : f.fresh<TorpedoPT>("tigerfishPT")) {
        ASSERT_LT(fired, 2);
        ASSERT_GT(boat.position().z, 120);
        const engine::Ref<engine::Object>& tube = fired == 0 ? boat->Tube1 : boat->Tube2;
        EXPECT_NEAR(glm::length(t->transform().position() - tube->transform().position()), 0, 1e-3);
        ++fired;
      }
      f.play(1.0f / 60);
    }
    boats_with_two += fired == 2 ? 1 : 0;
    torpedoes += fired;
  }
  EXPECT_GT(torpedoes, 20);
  EXPECT_GT(boats_with_two, 0);
}

TEST(TorpedoBoat, HornWithChance400Every30SecondsAlsoWhileSinking) {
  Fleet f("gamesceneMayhem");
  int n = 300;
  for (int i = 0; i < n; ++i) {
    Placed boat = f.spawn(S::PTBOAT3, {-60, 3, 120}, 100, 4);
    EXPECT_NEAR(boat->horntime, f.now() + 30.0f, 1e-3);  // decided on its first frame
    f.w().destroy(boat.object);
    Score::health = 6;  // what the boats fire on their first frame must not end the battle
  }
  // The timer is set for every boat, but only about 120 of the 300 should sound the horn; the
  // tolerance allows 99 to 141.
  EXPECT_NEAR(static_cast<double>(f.plays("ship_horn")) / n, 0.4, 0.07);

  Placed boat = f.spawn(S::PTBOAT3, {-60, 3, 120}, 100, 4);
  boat->ship_speed = 0;  // held far out
  f.play(29.9f);
  ASSERT_TRUE(boat.object);
  // 29.9 s have passed, so the next draw falls due within the 0.2 s played below, while the boat
  // is sinking.
  float due = boat->horntime;
  Fleet::torpedo(*boat);
  Fleet::torpedo(*boat);
  ASSERT_EQ(boat->state, St::SINKING);
  f.h.step_seconds(0.2f);
  EXPECT_EQ(boat->state, St::SINKING);
  EXPECT_NEAR(boat->horntime, due + 30.0f, 0.05f);
}

TEST(EnemySubmarine, LandsOnItsSideOfTheCentreLine) {
  Fleet f("gamesceneMayhem");
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 200; ++i) {
    float xr = i % 2 == 0 ? 40.0f : -40.0f;
    Placed sub = f.spawn(S::SUBU212, {xr > 0 ? -60.0f : 60.0f, 0, 180}, xr, 11);
    float x = sub.position().x;
    if (xr > 0) {
      EXPECT_GE(x, -30.0f);
      EXPECT_LE(x, 0.0f);
      lo = std::min(lo, x);
    } else {
      EXPECT_GE(x, 0.0f);
      EXPECT_LE(x, 30.0f);
      hi = std::max(hi, x);
    }
    // It faces the point (0, 0, 19) from where it landed.
    glm::vec3 to = unit(glm::vec3(0, 0, 19) - glm::vec3(x, 0, 180));
    EXPECT_NEAR(glm::dot(glm::vec3(to.x, 0, to.z), unit(glm::vec3(sub.object->transform().forward().x, 0,
                                                                   sub.object->transform().forward().z))),
                1.0f, 0.01f);
    f.w().destroy(sub.object);
  }
  // With 100 landings on each side, the outermost must come within 5 of the edge at 30, so
  // landings bunched near the centre would fail.
  EXPECT_LT(lo, -25);
  EXPECT_GT(hi, 25);
}

TEST(EnemySubmarine, LaunchesOnlyWhenUpFromAlternatingPointsAtHeightZero) {
  Fleet f("gamesceneMayhem");
  Placed sub = f.spawn(S::SUBU212, {-60, 0, 180}, 40, 11);
  int launches = 0, waited = 0;
  for (int i = 0; i < 60 * 240; ++i) {
    float y = sub.position().y;
    ASSERT_GE(y, -11.001f);
    ASSERT_LE(y, 1.001f);
    auto fresh = f.fresh<TorpedoPT2>("tigerfishPT2");
    for (auto* t : fresh) {
      EXPECT_GT(y, 0.0f);
      const engine::Ref<engine::Object>& point = launches % 2 == 0 ? sub->LaunchPoint1 : sub->LaunchPoint2;
      glm::vec3 lp = point->transform().position();
      EXPECT_NEAR(glm::length(t->transform().position() - glm::vec3(lp.x, 0, lp.z)), 0, 1e-3);
      ++launches;
    }
    // A launch that fell due below the surface comes on the first frame back above it.
    if (fresh.empty() && y > 0 && sub->nextfire < f.now() - 1.0f / 60) ADD_FAILURE() << "a due launch waited above water";
    // Counts frames on which a launch is due under water, to prove below that the waiting case
    // really occurred.
    if (y <= 0 && sub->nextfire < f.now()) ++waited;
    f.play(1.0f / 60);
  }
  EXPECT_GT(launches, 5);
  EXPECT_GT(waited, 0);
  EXPECT_EQ(Score::convoy, 0);  // it never gets away
  EXPECT_EQ(f.w().find("Escaped"), nullptr);
  EXPECT_EQ(Game::lanesused[11], 1);
}

TEST(EnemySubmarine, DrawsItsLaunchDelayOneWayInThree) {
  Fleet f("gamesceneMayhem");
  Placed sub = f.spawn(S::SUBU212, {-60, 0, 180}, 40, 11);
  sub->ship_speed = 0;
  sub->sinpos = 1.5707963f;  // held at the top of its rise
  int one = 0, fifteen = 0, between = 0, n = 1000;
  for (int i = 0; i < n; ++i) {
    // Makes a launch due on every frame, so each pass samples one new delay. Were there no launch,
    // nextfire would stay 0 and the negative difference would be reported as a failure.
    sub->nextfire = 0;
    f.play(1.0f / 60);
    float d = sub->nextfire - f.now();
    if (std::abs(d - 1) < 1e-3f) ++one;
    else if (std::abs(d - 15) < 1e-3f) ++fifteen;
    else if (d >= 2 - 1e-3f && d <= 6 + 1e-3f) ++between;
    else ADD_FAILURE() << "delay " << d;
  }
  // One launch in twenty waits 1 s; the other 95 percent split evenly between 15 s and a delay
  // from 2 to 6 s.
  EXPECT_NEAR(one / double(n), 0.05, 0.02);
  EXPECT_NEAR(fifteen / double(n), 0.475, 0.05);
  EXPECT_NEAR(between / double(n), 0.475, 0.05);
  f.play(8);  // let the torpedoes run out
}

TEST(EnemySubmarine, SunkItScoresAndFreesLane11Only) {
  Fleet f("gamesceneMayhem");
  Placed sub = f.spawn(S::SUBU212, {-60, 0, 180}, 40, 11);
  ASSERT_TRUE(sub->ship_speed == 0.4f || sub->ship_speed == 0.5f);
  // The submarine is not counted among the ships in play, so sinking it must leave this number and
  // the kills unchanged.
  int enemies = Game::numshipsinplay;
  for (int i = 0; i < 3; ++i) Fleet::torpedo(*sub);
  EXPECT_EQ(sub->state, St::RUNNING);
  Fleet::torpedo(*sub);
  EXPECT_EQ(sub->state, St::SINKING);
  f.play(6);
  EXPECT_FALSE(sub.object);
  EXPECT_EQ(Score::score, 4 * 200 + 2500);
  EXPECT_EQ(Game::lanesused[11], 0);
  EXPECT_EQ(Game::numshipsinplay, enemies);
  EXPECT_EQ(Game::kills, 0);
  EXPECT_EQ(Score::convoy, 0);
}

}  // namespace

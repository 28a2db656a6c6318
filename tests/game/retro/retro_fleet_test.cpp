// The Retro fleet: pools, crossings, hits and sinking, barrages and the Medusas' drops.
#include "game/retro/retro_fleet.h"

#include <gtest/gtest.h>

#include "tests/game/retro/retro_fixture.h"

using namespace retro_test;

namespace {

// Carries just the torpedo's tag; handed straight to on_trigger_enter, it counts as a hit without
// a torpedo having to be fired and arrive.
engine::TriggerEvent torpedo_hit() { return {.other_tag = retro::names::RetroTorpedo}; }

TEST(RetroShipsPool, MakesSixHiddenCopiesOfEachKindAndHidesTheTemplates) {
  Retro r;
  for (int k = 0; k < retro_tables::k_kinds; ++k) {
    const auto& pool = r.pool().pool_of(k);
    for (int i = 0; i < RetroShipsPool::MaxOfAShip; ++i) {
      ASSERT_TRUE(pool[static_cast<std::size_t>(i)]) << k << "/" << i;
      EXPECT_EQ(pool[static_cast<std::size_t>(i)]->object().name(),
                std::string(retro::names::ships[static_cast<std::size_t>(k)]) + std::to_string(i));
    }
    EXPECT_EQ(r.h.world().find(retro::names::ship_templates[static_cast<std::size_t>(k)]), nullptr);
  }
  // Seven launches of one kind: the seventh finds every boat busy.
  r.quiet();
  // Nothing is stepped between the launches, so all six copies are still out when the seventh is
  // asked for. The pool then returns null and makes no further copy.
  for (int i = 0; i < 6; ++i) EXPECT_NE(r.pool().Launch(Kind::FRIGATE, 150, true), nullptr);
  EXPECT_EQ(r.pool().Launch(Kind::FRIGATE, 150, true), nullptr);
}

// The halving also applies to the hit that sinks the boat, so three hits leave 1/2, 1/4 and 1/8 of
// its speed. The smoke trail goes off with the third.
TEST(RetroBoat, EachHitHalvesTheSpeedAndASinkingBoatTakesNoMoreHarm) {
  Retro r;
  r.quiet();
  RetroBoat& b = r.launch(Kind::BATTLESHIP, 186, false);
  ASSERT_EQ(b.HitsToSink, 3);
  r.h.step();
  ASSERT_EQ(b.state, BState::RUNNING);
  float speed = b.Speed;
  std::vector<float> speeds;
  for (int hit = 0; hit < 3; ++hit) {
    b.on_trigger_enter(torpedo_hit());
    speeds.push_back(b.ActualSpeed / speed);
    EXPECT_EQ(b.SmokeTrail->active_self(), hit < 2) << "smoke after hit " << hit + 1;
  }
  EXPECT_EQ(speeds, (std::vector<float>{0.5f, 0.25f, 0.125f}));
  EXPECT_EQ(b.state, BState::SINKING);
  // A charge's contact or a further torpedo while it sinks changes nothing.
  b.on_trigger_enter(torpedo_hit());
  b.on_trigger_enter({.other_tag = retro::names::RetroEnemyWeapon});
  EXPECT_EQ(b.health, 0);
  EXPECT_EQ(b.ActualSpeed / speed, 0.125f);
  glm::vec3 at = b.pos;
  // The sinking lasts between 0.3 and 0.6 s. The score and the kill are read after it, when the
  // boat is back to idle and hidden.
  r.h.step_seconds(0.3f);
  EXPECT_EQ(b.transform().local_position(), at);  // it holds its place, still shown
  EXPECT_TRUE(b.OurSprite->enabled());
  r.h.step_seconds(0.3f);
  EXPECT_EQ(b.state, BState::IDLE);
  EXPECT_FALSE(b.object().active_self());
  EXPECT_EQ(Score::Getscore(), b.SunkScore);
  EXPECT_EQ(RetroGame::kills, 1);
}

TEST(RetroBoat, LeavingTheFieldGivesTheLaneAndTheCountBack) {
  Retro r;
  // The controller's own first ship and Medusa; nothing fires at them.
  r.h.step_seconds(1.1f);
  ASSERT_EQ(RetroGame::numshipsinplay, 1);
  ASSERT_EQ(RetroGame::nummedusainplay, 1);
  r.quiet();
  RetroBoat* ship = nullptr;
  RetroBoat* medusa = nullptr;
  // The controller chose the kinds itself, so both boats are found by looking through every pool
  // for a copy that is not idle.
  for (int k = 0; k < retro_tables::k_kinds; ++k)
    for (auto& b : r.pool().pool_of(k))
      if (b && b->state != BState::IDLE) (b->Medusa ? medusa : ship) = b.get();
  ASSERT_NE(ship, nullptr);
  ASSERT_NE(medusa, nullptr);
  int lane = ship->laneused;
  EXPECT_EQ(RetroGame::lanesused[static_cast<std::size_t>(lane)], 1);
  // Runs until both boats have left, for at most 3600 frames or one minute. Health is refilled
  // every frame so that charges getting through cannot end the game before that.
  for (int f = 0; f < 60 * 60 && (ship->state != BState::IDLE || medusa->state != BState::IDLE); ++f) {
    Score::health = 6;
    r.h.step();
  }
  EXPECT_EQ(RetroGame::numshipsinplay, 0);
  EXPECT_EQ(RetroGame::nummedusainplay, 0);
  EXPECT_EQ(RetroGame::lanesused[static_cast<std::size_t>(lane)], 0);
  EXPECT_EQ(RetroGame::kills, 0);
  EXPECT_FALSE(ship->object().active_self());
}

// Charge releases of one boat, with the time of each.
struct Drops {
  std::vector<double> times;
  std::vector<float> xs;
};

// Reads the drops from the log of release sounds, which does not say who released, so no other
// boat may be dropping meanwhile. Time and x are taken after the step, and releases made before
// the call are left out.
Drops watch_drops(Retro& r, RetroBoat& b, float seconds) {
  Drops d;
  std::size_t seen = r.releases();
  for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
    r.h.step();
    for (; seen < r.releases(); ++seen) {
      d.times.push_back(r.now());
      d.xs.push_back(b.pos.x);
    }
  }
  return d;
}

// A chance of 1000 makes the barrage certain, and with a maximum of 4 it is exactly four charges
// long for each seed. The spacing is by distance travelled, so its duration depends on the boat's
// speed.
TEST(RetroBoat, ABarrageOfFourDropsExactlyFourCharges25UnitsApart) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    Retro r(seed);
    r.quiet();
    RetroBoat& b = r.launch(Kind::FRIGATE, 146, true);  // one release point
    b.SetBarrageChance(1000);
    b.SetNumBarrages(1);
    b.SetMaxInABarrage(4);
    double t0 = r.now();
    // The barrage starts at the first decision, 0.5 s in; the next decision is a second after
    // its last drop.
    Drops d = watch_drops(r, b, 0.5f + 3 * 25.0f / b.Speed + 0.9f);
    ASSERT_EQ(d.times.size(), 4u) << "seed " << seed;
    EXPECT_NEAR(d.times[0] - t0, 0.5, 2.0 / 60);
    // The boat was launched to go left, so x falls from one drop to the next. A drop falls on a
    // whole frame, which is why the distance is not exactly 25.
    for (std::size_t i = 1; i < 4; ++i) EXPECT_NEAR(d.xs[i - 1] - d.xs[i], 25.0f, 2.5f) << "seed " << seed;
    EXPECT_EQ(b.barages_allowed, 0);
  }
}

TEST(RetroBoat, ARelaunchedBoatKeepsItsUnfinishedBarrage) {
  Retro r;
  r.quiet();
  RetroBoat& b = r.launch(Kind::FRIGATE, 146, true);
  b.SetBarrageChance(1000);
  b.SetNumBarrages(1);
  b.SetMaxInABarrage(8);
  while (r.releases() == 0) r.h.step();
  int left = b.baragecount;
  ASSERT_GE(left, 3);
  // Off the far side before the barrage ends.
  b.pos.x = -512 - b.halfx + 0.5f;
  r.h.step();
  ASSERT_EQ(b.state, BState::IDLE);
  ASSERT_EQ(b.baragecount, left);

  RetroBoat& again = r.launch(Kind::FRIGATE, 146, false);
  ASSERT_EQ(&again, &b);
  // These settings allow no new barrage, so the charges that follow can only be those left from
  // the last crossing. With 3 left, the window is 0.5 s, two gaps of 25 units and 0.9 s, which
  // ends before the next decision.
  b.SetBarrageChance(0);
  b.SetNumBarrages(0);
  b.SetMaxInABarrage(4);
  double t0 = r.now();
  Drops d = watch_drops(r, b, 0.5f + static_cast<float>(left - 1) * 25.0f / b.Speed + 0.9f);
  ASSERT_EQ(d.times.size(), static_cast<std::size_t>(left));
  EXPECT_NEAR(d.times[0] - t0, 0.5, 2.0 / 60);
}

TEST(RetroMedusa, DropsOnlyAtAQuarterChanceASecondAndPulses) {
  Retro r;
  r.quiet();
  int decisions = 0, drops = 0;
  for (int crossing = 0; crossing < 12; ++crossing) {
    RetroBoat& m = r.launch(Kind::MEDUSABLUE, -60, crossing % 2 == 0);
    float low = 1e9f, high = -1e9f;
    // Read after the launch, so that the time set by launching is not taken for a decision. Each
    // later change of FireTime marks one, whether or not a charge falls.
    float last_fire = m.FireTime;
    std::size_t seen = r.releases();
    while (m.state != BState::IDLE) {
      Score::health = 6;  // the game goes on (its game over would end the scene)
      r.h.step();
      if (m.FireTime != last_fire && m.state == BState::RUNNING) {
        ++decisions;
        EXPECT_EQ(m.chance, 250);
        EXPECT_NEAR(m.FireTime - r.now(), 1.0, 1e-3);
        last_fire = m.FireTime;
      }
      float y = m.transform().local_position().y;
      low = std::min(low, y);
      high = std::max(high, y);
    }
    drops += static_cast<int>(r.releases() - seen);
    // It bobs from 30 below to 10 above its launch height.
    EXPECT_NEAR(low, -90, 1.0f);
    EXPECT_NEAR(high, -50, 1.0f);
  }
  // Twelve crossings have to give enough decisions for the rate to mean something: at 250 its
  // standard deviation is about 0.027, so the bounds of 0.18 and 0.32 lie some two and a half of
  // them from a quarter.
  ASSERT_GT(decisions, 250);
  double rate = static_cast<double>(drops) / decisions;
  EXPECT_GT(rate, 0.18);
  EXPECT_LT(rate, 0.32);
}

}  // namespace

/*
 * Drives single ships through the battle's world and checks how hits, mines, sinking, escapes,
 * weapons and horns change them and the shared totals in Score and Game. A test builds a Fleet,
 * spawns ships at a chosen place, range and lane, strikes them through the fixture's torpedo and
 * mine helpers, then steps time and reads the results. Weapon tests set ship_speed to 0 so that a
 * ship stays in the firing band and a charge's offset from the hull can be compared. Rates of
 * random events are measured over long runs and compared within a tolerance, while fixed timings
 * are bracketed to a frame or two.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/battle/pause.h"
#include "game/battle/score.h"
#include "tests/game/fleet/fleet_fixture.h"

namespace {

using fleet_test::Fleet;
using fleet_test::Placed;
using S = ShipTypes;
using St = Vessel::State;

// The effect object must carry its particle system itself, since the result is dereferenced
// without a search among its children.
engine::ParticleSystem& effect(const engine::Ref<engine::Object>& fx) { return *fx->get<engine::ParticleSystem>(); }

TEST(Vessel, HitsSlowTheCrossingAndHeavyDestroyersOnlyEverySecondHit) {
  struct Case {
    S type;
    int hits;
    float divisor;
  };
  // The light destroyer, frigate and cargo rows fit a divisor of 1 + hits, the two heavy
  // destroyers 1 + hits / 2 in whole numbers: 3 hits give 1 + 1 = 2, and 4 hits give 3. The hit
  // counts stay below what sinks each ship.
  for (Case c : {Case{S::DESTROYER, 0, 1}, Case{S::DESTROYER, 1, 2}, Case{S::DESTROYER, 2, 3},
                 Case{S::DESTROYER2, 1, 1}, Case{S::DESTROYER2, 2, 2}, Case{S::DESTROYER2, 3, 2},
                 Case{S::DESTROYER3, 4, 3}, Case{S::FRIGATE, 1, 2}, Case{S::CARGO, 2, 3}}) {
    Fleet f("gamesceneMayhem");
    Placed s = f.spawn(c.type, {-150, 0, 150}, 200);
    for (int i = 0; i < c.hits; ++i) Fleet::torpedo(*s);
    ASSERT_EQ(s->state, St::RUNNING);
    // Set after the hits, so the slowing has to come from the hit count while moving and not from
    // a ship_speed lowered at the moment of the hit. Sixty steps are one second, so a divisor of 3
    // gives 4 units.
    s->ship_speed = 12;
    float x0 = s.position().x;
    f.h.step(60);
    EXPECT_NEAR(s.position().x - x0, 12 / c.divisor, 1e-3) << s->row().behaviour << " after " << c.hits;
    EXPECT_EQ(s.position().z, 150);  // a crossing vessel keeps its lane
  }
}

// Spawns 200 frigates one at a time and counts how many drew 15 instead of 20. The share's
// standard deviation over 200 draws is about 0.03, so the tolerance of 0.07 leaves a little over
// two of them.
TEST(Vessel, DrawsItsSpeedAndStartsWithItsModelOnAndItsEffectsStill) {
  Fleet f;
  int slow = 0, n = 200;
  for (int i = 0; i < n; ++i) {
    Placed p = f.spawn(S::FRIGATE, {-150, 3, 150}, 200, i % 12);
    ASSERT_TRUE(p->ship_speed == 15 || p->ship_speed == 20);
    slow += p->ship_speed == 15 ? 1 : 0;
    if (i == 0) {
      EXPECT_TRUE(p.object->find_child("Model")->get<engine::MeshRenderer>()->enabled());
      EXPECT_TRUE(effect(p->FireFX).is_paused());
      EXPECT_TRUE(effect(p->SmokeFX).is_paused());
    }
    // Each frigate is removed before the next spawn, because the lanes repeat after 12 and the
    // ships would otherwise pile up.
    f.w().destroy(p.object);
  }
  EXPECT_NEAR(slow / static_cast<double>(n), 0.701, 0.07);
}

// A mine adds four hits at once, which is all a frigate can take but half of what a destroyer can.
// It still scores as a single hit, 50 for each ship, hence 100 and not 400.
TEST(Vessel, OneMineSinksAFrigateAndLeavesADestroyerAtFourOfEight) {
  Fleet f;
  Placed frigate = f.spawn(S::FRIGATE, {-150, 3, 120}, 200, 3);
  Placed destroyer = f.spawn(S::DESTROYER, {-150, 0, 150}, 200, 6);
  Fleet::mine(*frigate);
  Fleet::mine(*destroyer);
  EXPECT_EQ(frigate->state, St::SINKING);
  EXPECT_EQ(destroyer->state, St::RUNNING);
  EXPECT_EQ(destroyer->hits_recieved, 4);
  EXPECT_EQ(Score::score, 100);
  EXPECT_EQ(f.plays("ship_sinking"), 1u);

  // Four hits make the divisor 5, so 10 units a second become 2 over the 60 steps.
  destroyer->ship_speed = 10;
  float x0 = destroyer.position().x;
  f.h.step(60);
  EXPECT_NEAR(destroyer.position().x - x0, 2.0f, 1e-3);  // a fifth of its speed

  // Damage shows: the fire burns and the smoke thickens with the hits; a mine stops a sinking
  // frigate's smoke, where a torpedo only freezes it.
  EXPECT_TRUE(effect(destroyer->FireFX).is_playing());
  EXPECT_TRUE(effect(destroyer->SmokeFX).is_playing());
  EXPECT_EQ(effect(destroyer->SmokeFX).emission_rate(), 14);
  EXPECT_EQ(effect(destroyer->FireFX).emission_rate(), 9);
  EXPECT_FALSE(effect(frigate->SmokeFX).is_emitting());
  EXPECT_FALSE(effect(frigate->SmokeFX).is_paused());
  Placed torpedoed = f.spawn(S::FRIGATE, {-150, 3, 100}, 200, 1);
  // Four single hits reach the same total as one mine, so the two frigates differ only in what
  // sank them.
  for (int i = 0; i < 4; ++i) Fleet::torpedo(*torpedoed);
  EXPECT_EQ(torpedoed->state, St::SINKING);
  EXPECT_TRUE(effect(torpedoed->SmokeFX).is_paused());
  EXPECT_TRUE(effect(torpedoed->FireFX).is_playing());

  // Another kind of contact only refreshes the effects.
  Fleet::hit(*destroyer, 4);
  EXPECT_EQ(destroyer->hits_recieved, 4);
  // The extra 200 comes from the four torpedoes into the second frigate at 50 each; the last
  // contact with the destroyer adds neither points nor hits.
  EXPECT_EQ(Score::score, 100 + 4 * 50);
}

// Two torpedoes sink this boat, and every hit pays 200, even once it is going down: three
// torpedoes make 600 and the mine 800. The 2500 for the sinking comes on top when the boat is
// gone.
TEST(Vessel, ASinkingShipHitAgainScoresAgainButSoundsAndSinksOnce) {
  Fleet f;
  Placed boat = f.spawn(S::PTBOAT, {-150, 2, 100}, 200);
  Fleet::torpedo(*boat);
  EXPECT_EQ(boat->state, St::RUNNING);
  Fleet::torpedo(*boat);
  EXPECT_EQ(boat->state, St::SINKING);
  EXPECT_EQ(f.plays("ship_sinking"), 1u);
  f.h.step(30);
  Fleet::torpedo(*boat);
  EXPECT_EQ(Score::score, 600);
  boat->hitmine(boat.position());
  EXPECT_EQ(Score::score, 800);
  EXPECT_EQ(f.plays("ship_sinking"), 1u) << "one sinking sound per ship, however often it is hit";
  // Only active children count, so a burst object that is present but switched off does not pass
  // for a second burst.
  std::vector<engine::Object*> bursts;
  for (engine::Transform* t : f.w().find("Game")->find_child("Feedback")->transform().children())
    if (t->object().name() == "SinkingBurst" && t->object().active_self()) bursts.push_back(&t->object());
  ASSERT_EQ(bursts.size(), 1u) << "one burst per ship going down";
  // Where it went down; it has sunk a little since.
  EXPECT_NEAR(bursts[0]->transform().position().x, boat.position().x, 1e-3);
  EXPECT_NEAR(bursts[0]->transform().position().z, boat.position().z, 1e-3);
  // By the next check the boat has been sinking for 2.5 s, about 12.5 of the 17 units it has to
  // go, so it still exists and its x and heel can be read. The whole way takes 3.4 s, and the
  // second two seconds cover the rest.
  float x = boat.position().x;
  f.play(2.0f);
  EXPECT_EQ(boat.position().x, x);  // it goes straight down
  EXPECT_GT(engine::math::angle(boat.object->transform().rotation(), engine::math::look_rotation({0, 0, -1})), 5.0f)
      << "the hull heels over as it sinks";
  f.play(2.0f);  // from y = 2 down to -15 at 5 a second
  EXPECT_FALSE(boat.object);
  EXPECT_EQ(Score::score, 800 + 2500);
  EXPECT_EQ(Game::kills, 1);
  EXPECT_EQ(Game::lanesused[5], 0);
  EXPECT_EQ(Game::numshipsinplay, 0);
}

// Each hit costs 3000 and the sinking 10000. From 25000 that leaves 16000 and then 6000; from 5000
// the first hit leaves 2000, the second stops at 0, and neither the third nor the sinking takes
// the score below it.
TEST(Cargo, ThreeTorpedoesAndTheSinkingCostTheirPenaltiesClampedAtZero) {
  struct Case {
    int start, after_hits, after_sinking;
  };
  for (Case c : {Case{25000, 16000, 6000}, Case{5000, 0, 0}}) {
    Fleet f("gamesceneMayhem");
    Score::Addscore(c.start);
    Placed cargo = f.spawn(S::CARGO, {-150, 0, 120}, 200);
    for (int i = 0; i < 3; ++i) Fleet::torpedo(*cargo);
    EXPECT_EQ(cargo->state, St::SINKING);
    EXPECT_EQ(Score::score, c.after_hits);
    // Thirty units at 5 a second take 6 s; the extra 0.2 s covers the frames around the end.
    f.play(6.2f);  // down to -30 at 5 a second
    EXPECT_FALSE(cargo.object);
    EXPECT_EQ(Score::score, c.after_sinking);
    EXPECT_EQ(Game::kills, 1);
    // Cargo ships are counted in numfriendlyinplay, apart from the enemies' numshipsinplay, yet
    // sinking one still raises kills.
    EXPECT_EQ(Game::numfriendlyinplay, 0);
  }
}

// Where a mine gives a frigate or destroyer four hits, a cargo ship takes just one from it, with
// the usual 3000 penalty: 10000 falls to 1000 after three contacts. The smoke also goes on, unlike
// that of a frigate sunk by a mine.
TEST(Cargo, AMineCountsAsOneHitAndTheShipSunkByItKeepsSmoking) {
  Fleet f("gamesceneMayhem");
  Score::Addscore(10000);
  Placed cargo = f.spawn(S::CARGO, {-150, 0, 120}, 200);
  Fleet::torpedo(*cargo);
  Fleet::mine(*cargo);
  EXPECT_EQ(cargo->hits_recieved, 2);
  EXPECT_EQ(cargo->state, St::RUNNING);
  Fleet::mine(*cargo);
  EXPECT_EQ(cargo->state, St::SINKING);
  EXPECT_TRUE(effect(cargo->SmokeFX).is_playing());
  EXPECT_EQ(Score::score, 1000);
}

TEST(Vessel, AnEnemyLeavingIsAnEscapeAndACargoShipLeavesFreely) {
  Fleet f("gamesceneMayhem");
  Score::Addscore(1000);
  // The ship has half a unit to go to x = 60, its range of 30 plus a margin of 30, and one second
  // to cover it.
  Placed cargo = f.spawn(S::CARGO, {59.5f, 0, 120}, 30, 2);  // gone once x - 30 > 30
  f.h.step(60);
  EXPECT_FALSE(cargo.object);
  EXPECT_EQ(Score::score, 1000);
  EXPECT_EQ(Score::convoy, 0);
  EXPECT_EQ(f.w().find("Escaped"), nullptr);
  EXPECT_EQ(Game::numfriendlyinplay, 0);
  EXPECT_EQ(Game::lanesused[2], 0);

  // A negative range sends the boat towards negative x, and its margin of 18 puts the limit at
  // -48. An enemy that gets away raises convoy but not kills, and its lane and count are given
  // back just as when it sinks.
  Placed boat = f.spawn(S::PTBOAT, {-47.5f, 2, 100}, -30, 4);  // gone once x + 18 < -30
  f.h.step(30);
  EXPECT_FALSE(boat.object);
  EXPECT_EQ(Score::convoy, 1);
  EXPECT_NE(f.w().find("Escaped"), nullptr);
  EXPECT_EQ(Game::numshipsinplay, 0);
  EXPECT_EQ(Game::lanesused[4], 0);
  EXPECT_EQ(Game::kills, 0);
  f.h.step_seconds(2.5f);
  EXPECT_EQ(f.w().find("Escaped"), nullptr);  // the notice goes by itself
}

// The limit is the range of 60 plus a margin of 28, so 88 on either side. From 87.85 at 0.1 a
// frame the ship reaches 87.95, still inside, and then 88.05. Starting half a frame's travel off
// keeps rounding from deciding the case.
TEST(Vessel, ADestroyerEscapesOnTheFirstFrameBeyondXrangePlusItsMargin) {
  for (float side : {1.0f, -1.0f}) {
    Fleet f;
    Placed d = f.spawn(S::DESTROYER, {0, 0, 150}, side * 60);
    d->ship_speed = 6;  // 0.1 a frame
    d.object->transform().set_position({side * 87.85f, 0, 150});
    f.h.step();
    ASSERT_TRUE(d.object) << side;
    EXPECT_NEAR(std::abs(d.position().x), 87.95f, 1e-3);
    f.h.step();
    EXPECT_FALSE(d.object) << side;
    EXPECT_EQ(Score::convoy, 1);
  }
}

// Drops made over `seconds`, with their game time and offset from the hull.
struct Drop {
  float t;
  glm::vec3 offset;
};
// Looks for new charges before each frame and once more after the last, so a drop made while the
// ship was being spawned is included: 3 s mean 180 frames and 181 looks. The offset is taken from
// where the hull is at the time of the look, so callers hold the ship still. Each charge must turn
// up in one look only, or the gaps between drops would come out as zero.
std::vector<Drop> watch_drops(Fleet& f, Placed& s, float seconds) {
  std::vector<Drop> out;
  int frames = static_cast<int>(seconds * 60);
  for (int i = 0; i <= frames; ++i) {
    for (auto* o : f.fresh<DepthCharge>("depthcharge"))
      out.push_back({f.now(), o->transform().position() - s.position()});
    if (i < frames) f.play(1.0f / 60);
  }
  return out;
}

// A chance of 1000 makes the barrage certain and the one allowed barrage is used up by it. More
// than four drops may turn up in the 3 s, since single drops follow, so only the first four are
// held to the pattern.
TEST(Barrage, FourCertainDropsHalfASecondApartAlternatingSidesFromPlusFifteen) {
  Fleet f;
  Placed d = f.spawn(S::DESTROYER, {0, 0, 100}, 100, 5, 1000, 1);
  d->ship_speed = 0;
  auto drops = watch_drops(f, d, 3.0f);
  ASSERT_GE(drops.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(drops[i].offset.x, i % 2 == 0 ? 15.0f : -15.0f, 1e-3);
    EXPECT_NEAR(drops[i].offset.y, 5.0f, 1e-3);
    EXPECT_NEAR(drops[i].offset.z, -10.0f, 1e-3);
    if (i > 0) {
      EXPECT_GE(drops[i].t - drops[i - 1].t, 0.5f);
      // Ticks fall on whole frames, so a gap may overshoot half a second by up to a frame; the
      // other half frame absorbs rounding.
      EXPECT_LE(drops[i].t - drops[i - 1].t, 0.5f + 1.5f / 60);
    }
  }
  // Then back to single chances a second apart.
  for (std::size_t i = 4; i < drops.size(); ++i) EXPECT_GE(drops[i].t - drops[i - 1].t, 1.0f);
  EXPECT_EQ(d->barages_allowed, 0);
}

// The first of four charges falls while the ship is being spawned, which leaves three pending.
// Outside the band they are neither dropped nor forgotten, and the second allowed barrage stays
// unused because the first is not finished.
TEST(Barrage, APendingBarrageWaitsOutsideTheBandAndNoNewOneStarts) {
  Fleet f;
  Placed d = f.spawn(S::DESTROYER, {0, 0, 100}, 100, 5, 1000, 2);
  d->ship_speed = 0;
  ASSERT_EQ(f.live("depthcharge").size(), 1u);
  EXPECT_EQ(d->baragecount, 3);
  d.object->transform().set_position({-500, 0, 100});
  f.h.step();  // the first charge starts
  auto outside = watch_drops(f, d, 3.0f);
  EXPECT_TRUE(outside.empty());
  EXPECT_EQ(d->baragecount, 3);
  EXPECT_EQ(d->barages_allowed, 1);
  EXPECT_LE(d->nextfire - f.now(), 0.5f);  // ticks still come every half second
  d.object->transform().set_position({0, 0, 100});
  // Three drops half a second apart span one second, which leaves 0.2 s for the first. That works
  // only because the ticks kept running outside the band. The window also closes before a further
  // barrage could add charges.
  auto inside = watch_drops(f, d, 1.2f);
  EXPECT_EQ(inside.size(), 3u);
  EXPECT_EQ(d->baragecount, 0);
}

// No barrages left or a chance of -1 is each enough to prevent a barrage, whatever the other
// value. A gap under one second would give a barrage away, since its charges come half a second
// apart.
TEST(Barrage, WithoutBarragesLeftOrWithANegativeChanceOnlySingleDrops) {
  struct Case {
    S type;
    int chance, allowed;
  };
  for (Case c : {Case{S::DESTROYER, 1000, 0}, Case{S::FRIGATE, -1, 3}, Case{S::DESTROYER2, 1000, 0}}) {
    Fleet f;
    Placed d = f.spawn(c.type, {0, 3, 100}, 100, 5, c.chance, c.allowed);
    d->ship_speed = 0;
    auto drops = watch_drops(f, d, 200.0f);
    for (std::size_t i = 1; i < drops.size(); ++i) ASSERT_GE(drops[i].t - drops[i - 1].t, 1.0f);
    int shells = f.fired(PoolName::Shell);
    // The heavy destroyer splits its fire between charges and shells, so the rate of about one in
    // four seconds holds for the two together; for the other ships the shell count is zero.
    EXPECT_NEAR((static_cast<double>(drops.size()) + shells) / 200.0, 0.251, 0.08) << d->row().behaviour;
    if (c.type == S::DESTROYER2) {
      EXPECT_GT(drops.size(), 5u);
      EXPECT_GT(shells, 5);
    } else {
      EXPECT_EQ(shells, 0);
    }
    for (auto& dr : drops) {
      // A frigate drops from its centre line, the destroyers from 15 to either side.
      if (c.type == S::FRIGATE) EXPECT_EQ(dr.offset.x, 0.0f);
      else EXPECT_NEAR(std::abs(dr.offset.x), 15.0f, 1e-3);
    }
    EXPECT_EQ(d->baragecount, 0);
  }
}

// The missile destroyer switches sides on every tick, whether or not it drops, so two drops an
// even number of ticks apart come from the same side. The plain destroyer switches only when it
// drops and so never repeats a side.
TEST(Barrage, TheMissileDestroyerChangesSidesOnEveryTickAndLaunchesMissiles) {
  Fleet f("gamesceneMayhem");
  Placed d3 = f.spawn(S::DESTROYER3, {0, 0, 140}, 100, 5, -1, 0);
  d3->ship_speed = 0;
  Placed d1 = f.spawn(S::DESTROYER, {0, 0, 100}, 100, 2, -1, 0);
  d1->ship_speed = 0;
  bool d3_repeated = false, d1_repeated = false;
  float last3 = 0, last1 = 0;
  int missiles = 0, flames = 0;
  for (int i = 0; i < 60 * 120; ++i) {
    for (auto* o : f.fresh<DepthCharge>("depthcharge")) {
      glm::vec3 p = o->transform().position();
      // The lanes at z = 140 and z = 100 lie on either side of 125, which tells whose charge it
      // is.
      float ox = p.z > 125 ? p.x - d3.position().x : p.x - d1.position().x;
      float& last = p.z > 125 ? last3 : last1;
      bool& repeated = p.z > 125 ? d3_repeated : d1_repeated;
      // Zero stands for no drop yet, which works because these ships drop from the sides and not
      // from x offset 0. Exact comparison is possible because both ships stand still.
      if (last != 0 && ox == last) repeated = true;
      last = ox;
    }
    missiles += static_cast<int>(f.fresh<AT4Shell>("AT4Shell").size());
    // Adds up the flames alive in every frame, not the launches. Divided by the missiles, the sum
    // gives a flame's average life in frames, and 60 of them are one second.
    flames += static_cast<int>(f.live("Flame").size());
    f.play(1.0f / 60);
  }
  // Two more seconds let the last flames burn out, so that their frames are counted in full;
  // without them a late launch would pull the average down.
  d3.object->transform().set_position({-500, 0, 140});  // out of the band: no more launches
  for (int i = 0; i < 120; ++i) {
    flames += static_cast<int>(f.live("Flame").size());
    f.play(1.0f / 60);
  }
  EXPECT_TRUE(d3_repeated);
  EXPECT_FALSE(d1_repeated);
  EXPECT_GT(missiles, 3);
  // Each launch flame lives for one second.
  EXPECT_NEAR(flames / static_cast<double>(missiles), 60.0, 2.0);
}

// The patrol boat and the head-on boat that shares its weapon, each held where the test puts it.
TEST(PatrolBoat, BothBoatsDropSingleChargesInTheBandAndNoneOutsideIt) {
  for (S type : {S::PTBOAT, S::PTBOAT2}) {
    Fleet f("gamesceneMayhem");
    Placed boat = f.spawn(type, {-80, 2, 100}, 100);
    boat->ship_speed = 0;
    glm::vec3 p = boat.position();  // the head-on boat has moved itself out to z 300
    // Only x decides whether the boat is in the band here, so its own height and lane are kept.
    boat.object->transform().set_position({0, p.y, p.z});
    auto drops = watch_drops(f, boat, 200.0f);
    for (std::size_t i = 1; i < drops.size(); ++i) ASSERT_GE(drops[i].t - drops[i - 1].t, 1.0f);
    for (auto& dr : drops) EXPECT_NEAR(glm::length(dr.offset - glm::vec3(0, 5, -10)), 0, 1e-3);
    EXPECT_NEAR(drops.size() / 200.0, 0.25, 0.08) << boat->row().behaviour;
    EXPECT_EQ(f.fired(PoolName::Shell), 0);
    boat.object->transform().set_position({-500, p.y, p.z});
    // At about one drop in four seconds, 20 s without any would happen by luck only about three
    // times in a thousand.
    EXPECT_TRUE(watch_drops(f, boat, 20.0f).empty()) << boat->row().behaviour;
  }
}

// The launch markers are placed by hand in or out of the band; the missiles show where they left from.
TEST(Barrage, TheMissileDestroyerTriesItsSecondMarkerOnlyWhenTheFirstIsOutOfTheBand) {
  struct Case {
    float x1, x2;  // world x of the two markers
    int from;      // the marker every missile leaves from; 0: none leaves
  };
  // With both markers in the band every missile leaves from the first; with the first at -500 the
  // second takes over; with both outside nothing is launched.
  for (Case c : {Case{-10, 10, 1}, Case{-500, 10, 2}, Case{-500, 500, 0}}) {
    Fleet f("gamesceneMayhem");
    Placed d = f.spawn(S::DESTROYER3, {0, 0, 140}, 100, 5, -1, 0);
    d->ship_speed = 0;
    engine::Object& m1 = *d->RocketLaunchPoint;
    engine::Object& m2 = *d->RocketLaunchPoint2;
    m1.transform().set_position({c.x1, 11.5f, 140});
    m2.transform().set_position({c.x2, 11.5f, 140});
    int seconds = 300, launches[3] = {0, 0, 0};
    for (int i = 0; i < 60 * seconds; ++i) {
      for (auto* o : f.fresh<AT4Shell>("AT4Shell")) {
        glm::vec3 at = o->transform().position();
        // A missile is looked at before the next frame moves it, so it still sits on its marker.
        // One that matches neither goes to launches[0], which must stay 0.
        if (glm::length(at - m1.transform().position()) < 1e-3f) ++launches[1];
        else if (glm::length(at - m2.transform().position()) < 1e-3f) ++launches[2];
        else ++launches[0];
      }
      f.play(1.0f / 60);
    }
    EXPECT_EQ(launches[0], 0);
    // Checks the marker that should stay unused. When none should launch this covers the first,
    // and the next line covers the second.
    EXPECT_EQ(launches[c.from == 1 ? 2 : 1], 0) << "markers at " << c.x1 << ", " << c.x2;
    if (c.from == 0) EXPECT_EQ(launches[2], 0);
    // One draw of 100 in 1000 a tick, from one marker.
    else EXPECT_NEAR(launches[c.from] / static_cast<double>(seconds), 0.1, 0.05) << "markers at " << c.x1 << ", " << c.x2;
  }
}

// The heavy destroyer's horn sounds at once and again between 29.1 and 30.1 s, the cargo ship's at
// about 3 s and again by 33.1 s. The cargo ship is torpedoed at 29.1 s, so its second horn falls
// within the 6 s it takes to go down to -30.
TEST(Vessel, HornsSoundOnTheirClockAndTheCargoShipsAlsoWhileSinking) {
  Fleet f("gamesceneMayhem");
  f.spawn(S::DESTROYER2, {-150, 0, 150}, 300, 6);
  EXPECT_EQ(f.plays("ship_horn"), 1u);  // on its first running frame
  Placed cargo = f.spawn(S::CARGO, {-150, 0, 120}, 300, 3);
  f.h.step_seconds(2.9f);
  EXPECT_EQ(f.plays("cargo_horn"), 0u);
  f.h.step_seconds(0.2f);
  EXPECT_EQ(f.plays("cargo_horn"), 1u);
  f.h.step_seconds(26.0f);
  EXPECT_EQ(f.plays("ship_horn"), 1u);
  for (int i = 0; i < 3; ++i) Fleet::torpedo(*cargo);
  f.h.step_seconds(1.0f);
  EXPECT_EQ(f.plays("ship_horn"), 2u);
  f.h.step_seconds(3.0f);
  ASSERT_TRUE(cargo.object);
  EXPECT_EQ(cargo->state, St::SINKING);
  EXPECT_EQ(f.plays("cargo_horn"), 2u);
}

TEST(Vessel, TheHeavyDestroyersHornIsSilentWhileTheySink) {
  for (S type : {S::DESTROYER2, S::DESTROYER3}) {
    Fleet f("gamesceneMayhem");
    Placed d = f.spawn(type, {-150, 0, 150}, 300, 6, -1, 0);
    ASSERT_EQ(f.plays("ship_horn"), 1u);
    for (int i = 0; i < 12; ++i) Fleet::torpedo(*d);
    ASSERT_EQ(d->state, St::SINKING);
    // Makes the horn due during the sinking; otherwise 5 s of silence would prove nothing, as the
    // next one is about 30 s off.
    d->horntime = 0;  // due at once
    f.h.step_seconds(5.0f);  // from 0 to the floor at -40 takes 8 s
    ASSERT_TRUE(d.object);
    EXPECT_EQ(f.plays("ship_horn"), 1u) << d->row().behaviour;
  }
}

// Stops the battle once by its state and once by the pause button, with one ship running and
// another already sinking, so that both kinds of movement are seen to halt.
TEST(Vessel, NothingMovesFiresOrSoundsWhileTheBattleIsStoppedOrPaused) {
  for (bool paused : {false, true}) {
    Fleet f("gamesceneMayhem");
    Placed d2 = f.spawn(S::DESTROYER2, {0, 0, 100}, 100, 5, 1000, 3);
    Placed cargo = f.spawn(S::CARGO, {-60, 0, 150}, 100, 8);
    for (int i = 0; i < 3; ++i) Fleet::torpedo(*cargo);
    f.h.step_seconds(1.0f);
    if (paused) f.w().find("Pause")->get<Pause>()->OnPausePressed();
    else Game::state = gamestate::IN_GAMEOVER;
    glm::vec3 at = d2.position(), sinking_at = cargo.position();
    glm::quat heel = cargo.object->transform().rotation();
    std::size_t charges = f.live("depthcharge").size(), shells = f.shown(PoolName::Shell).size();
    std::size_t horns = f.plays("ship_horn") + f.plays("cargo_horn");
    // Forty seconds outlast the horns' interval of about 30 s, so a horn clock that kept running
    // would be heard.
    f.h.step_seconds(40.0f);
    EXPECT_EQ(d2.position(), at) << paused;
    EXPECT_EQ(cargo.position(), sinking_at) << paused;
#ifdef __EMSCRIPTEN__
    // Bullet without SSE renormalises a resting body's rotation to within a rounding step.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(cargo.object->transform().rotation()[i], heel[i], 1e-6f) << paused;
#else
    EXPECT_EQ(cargo.object->transform().rotation(), heel) << paused;
#endif
    // Charges and shells already on their way may end meanwhile, so the counts may fall but not
    // rise.
    EXPECT_LE(f.live("depthcharge").size(), charges);
    EXPECT_LE(f.shown(PoolName::Shell).size(), shells);
    EXPECT_EQ(f.plays("ship_horn") + f.plays("cargo_horn"), horns) << paused;
    // A torpedo already under way still counts.
    int score = Score::score, hits = d2->hits_recieved;
    Fleet::torpedo(*d2);
    EXPECT_EQ(d2->hits_recieved, hits + 1);
    EXPECT_EQ(Score::score, score + 50);
  }
}

}  // namespace

/*
 * Flies the supply aircraft across its path and follows the crate it drops until the crate is shot
 * or sinks. Each test builds its own Air world, advances it frame by frame at sixty frames a
 * second, and reads the objects' fields between steps. A step can destroy an object, so tests that
 * outlive one hold an engine::Ref and check it before using the component again. The last test
 * separates what stops with the clock from what stops with the battle.
 */
#include "game/air/p51.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/audio/audio_source.h"
#include "game/air/convoy_crate.h"
#include "tests/game/air/air_fixture.h"

namespace {

using air_test::Air;

TEST(P51, CrossesOnceAtALaneDepthAndDropsOneCrateBetweenThirtyAndSixtyPercent) {
  Air a;
  for (int run = 0; run < 4; ++run) {
    P51& p = a.p51();
    engine::Ref<engine::Object> plane = &p.object();
    // Copied because p refers into the aircraft, which is destroyed by the time the loop ends and
    // the drop is judged.
    const float release = p.ReleasePoint;
    EXPECT_GE(p.ReleasePoint, 0.3f);
    EXPECT_LE(p.ReleasePoint, 0.6f);
    // Together with the two bounds below, this allows ten depths: 85, 95 and so on up to 175.
    EXPECT_EQ(std::fmod(p.LaneZ - 85.0f, 10.0f), 0.0f);
    EXPECT_GE(p.LaneZ, 85.0f);
    EXPECT_LE(p.LaneZ, 175.0f);
    int crates = 0;
    float dropped_at = -1;
    int frames = 0;
    // The cap of 840 frames is 14 seconds. An aircraft that never left would end the loop there
    // and fail the 12.5 second check instead of hanging the test.
    while (plane && frames < 60 * 14) {
      float before = p.dist;
      a.h.step();
      ++frames;
      if (!plane) break;
      EXPECT_EQ(p.transform().position().z, p.LaneZ);
      auto fresh = a.fresh<ConvoyCrate>("ConvoyCrate");
      if (!fresh.empty()) {
        crates += static_cast<int>(fresh.size());
        dropped_at = p.dist;
        // The first frame at which it reached the release point.
        EXPECT_LT(before, p.ReleasePoint);
        EXPECT_LT(glm::length(fresh[0]->transform().position() - p.transform().position()), 1e-3f);
      }
    }
    EXPECT_EQ(crates, 1) << "run " << run;
    EXPECT_GE(dropped_at, release);  // the aircraft itself is gone now
    // 12.5 s of flight, then gone at the end of the path.
    EXPECT_NEAR(frames / 60.0f, 12.5f, 0.1f);
    for (auto* c : a.live("ConvoyCrate")) a.w().destroy(*c);
  }
}

TEST(P51, BanksOnlyOverTheLastFortyPercent) {
  Air a;
  P51& p = a.p51();
  while (p.dist <= 0.6f) {
    EXPECT_EQ(p.Roll, 0.0f);
    a.h.step();
  }
  a.h.step(60);
  // The ones cancel, leaving RollAmount times (dist - 0.6) / k_speed, the seconds flown since 0.6.
  // After 60 more frames that is about 1, so Roll should be close to one whole RollAmount,
  // whichever its sign.
  EXPECT_NEAR(p.Roll, p.RollAmount * (1.0f + (p.dist - 0.6f) / P51::k_speed - 1.0f), std::abs(p.RollAmount) * 0.05f);
  EXPECT_GE(std::abs(p.RollAmount), 5.0f);
  EXPECT_LE(std::abs(p.RollAmount), 30.0f);
}

struct HealCase {
  const char* name;
  int convoy_before;
  int convoy_after;
};
void PrintTo(const HealCase& c, std::ostream* os) { *os << c.name; }

class CrateShot : public ::testing::TestWithParam<HealCase> {};

TEST_P(CrateShot, WinsBackAnEscapedShipBeforeItReachesTheSea) {
  Air a;
  ConvoyCrate& c = a.crate({10, 30, 120});
  engine::Ref<engine::Object> crate = &c.object();
  a.h.step(30);
  ASSERT_GT(c.transform().position().y, 0);  // still falling
  Score::convoy = GetParam().convoy_before;
  Air::hit(c, k_layer_ship);  // other layers do nothing
  EXPECT_EQ(Score::convoy, GetParam().convoy_before);
  // Both hits land before the next step removes the crate, so c is still valid for the second.
  // Only one may count: 2 escapes become 1, not 0, and one crate is collected.
  Air::shoot(c);
  Air::shoot(c);  // a second shot in the same step
  EXPECT_EQ(Score::convoy, GetParam().convoy_after);
  EXPECT_EQ(Canon::crates_collected, 1);
  a.h.step();
  EXPECT_FALSE(crate);
  EXPECT_EQ(a.live("ConvoyHeal").size(), 1u);
  a.h.step_seconds(2.1f);
  EXPECT_TRUE(a.live("ConvoyHeal").empty());  // it cleans itself up
}

INSTANTIATE_TEST_SUITE_P(Crate, CrateShot,
                         ::testing::Values(HealCase{"WithEscapes", 2, 1}, HealCase{"WithNone", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Crate, FallsBobsAndSinksOutOfPlay) {
  Air a;
  ConvoyCrate& c = a.crate({-20, 25, 140});
  engine::Ref<engine::Object> crate = &c.object();
  int frames = 0;
  while (!c.bobing && frames < 60 * 10) {
    a.h.step();
    ++frames;
  }
  ASSERT_TRUE(c.bobing);
  EXPECT_FALSE(c.Parachute->active_self());
  glm::vec3 went_under = c.pos;
  c.bob = 300;  // so that the phase wraps before it sinks
  a.h.step();
  float bob_seconds = 1.0f / 60.0f;
  // Read one step after bob was set by hand, so a jump in height caused by the test itself is not
  // measured.
  float last_y = c.transform().position().y;
  int wraps = 0;
  while (crate && bob_seconds < 10) {
    float bob = c.bob;
    a.h.step();
    bob_seconds += 1.0f / 60.0f;
    if (!crate) break;
    if (c.bob < bob) {
      // 360 wraps to 0, never past it, and the height runs on without a jump.
      EXPECT_EQ(bob, 360.0f);
      EXPECT_EQ(c.bob, 0.0f);
      ++wraps;
    }
    float y = c.transform().position().y;
    EXPECT_LT(std::abs(y - last_y), 0.02f);
    last_y = y;
    EXPECT_EQ(c.transform().position().x, went_under.x);
    EXPECT_EQ(c.transform().position().z, went_under.z);
  }
  EXPECT_FALSE(crate);
  // 3 below the surface, on a line sinking at 0.5 a second.
  EXPECT_GT(bob_seconds, 5.0f);
  EXPECT_LT(bob_seconds, 7.0f);
  EXPECT_EQ(wraps, 1);
}

TEST(Crate, BobsButDoesNotSinkWhilePausedAndHoldsStillAfterTheBattle) {
  Air a;
  ConvoyCrate& c = a.crate({0, 0.5f, 120});
  P51& p = a.p51();
  a.h.step(40);
  ASSERT_TRUE(c.bobing);
  a.w().clock().set_time_scale(0);
  float sink = c.SinkY, bob = c.bob, dist = p.dist;
  glm::quat spin = p.Prop->transform().local_rotation();
  a.h.step(20);
  EXPECT_EQ(c.SinkY, sink);
  // The bob phase counts frames, so 20 steps add 20 even with the clock stopped, while SinkY and
  // dist stand still.
  EXPECT_EQ(c.bob, bob + 20);
  EXPECT_EQ(p.dist, dist);
  EXPECT_GT(engine::math::angle(p.Prop->transform().local_rotation(), spin), 1.0f);
  EXPECT_TRUE(p.object().get<engine::AudioSource>()->is_playing());

  a.w().clock().set_time_scale(1);
  Game::state = gamestate::IN_GAMEOVER;
  glm::vec3 at = c.transform().position();
  glm::vec3 plane_at = p.transform().position();
  a.h.step(20);
  EXPECT_EQ(c.transform().position(), at);
  EXPECT_EQ(p.transform().position(), plane_at);
  EXPECT_FALSE(p.object().get<engine::AudioSource>()->is_playing());
  // It can still be shot.
  Air::shoot(c);
  EXPECT_EQ(Canon::crates_collected, 1);
}

}  // namespace

// Once a battle has been going for a while, its frames allocate nothing: ships, charges, missiles,
// torpedoes and aircraft that come and go take the trees of destroyed ones or trees built while
// the scene loaded, texts update in their buffers, and the sounds were made at load.
#include <gtest/gtest.h>

#include "engine/core/alloc_counter.h"
#include "game/battle/autopilot.h"
#include "game/battle/game.h"
#include "game/battle/gen.h"
#include "game/battle/names.h"
#include "game/battle/score.h"
#include "game/shell/secured_store.h"
#include "tests/support/harness.h"

namespace {

TEST(SteadyFrame, ABusyBattleAllocatesNothingOnceUnderWay) {
  if (!engine::alloc::available()) GTEST_SKIP() << "allocation counter unavailable in this build";
  for (const char* scene : battle::names::scenes) {
    SCOPED_TRACE(scene);
    engine::testing::Harness h{engine::testing::HarnessDesc{.keep_records = false}};
    Vaultrix::SetSecretKey("TestSecret0123456789a");
    Gen::Reset();
    Gen::GenStart();
    h.load(scene);
    engine::Object& pilot = h.world().create_object("Autopilot");
    pilot.transform().set_position({0, -0.6f, 36});
    pilot.add<Autopilot>();
    auto play = [&](int frames) {
      for (int f = 0; f < frames; ++f) {
        Score::health = Score::maxhealth;
        Score::convoy = 0;
        h.step();
      }
    };
    play(60 * 120);  // every list, pool and record has reached its working size
    int kills = Game::kills;
    engine::alloc::Scope scope;
    play(60 * 60);
    EXPECT_EQ(scope.allocations(), 0u);
    EXPECT_GT(Game::kills, kills) << "the battle must have been played";
  }
}

}  // namespace

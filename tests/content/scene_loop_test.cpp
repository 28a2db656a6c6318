// The screens of the attract loop, drawn in SDL's offscreen driver: a screen's pictures are made
// and handed to the renderer at its first visit and kept for the rest of the run, so a second
// time round the loop holds no more of them than the first. A screen that made its pictures anew
// at each visit would grow a long run's memory by their size every time round.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/battle/names.h"
#include "game/scores/names.h"
#include "game/shell/names.h"
#include "tests/support/offscreen.h"

namespace {

using engine::testing::Offscreen;

TEST(SceneLoop, ASecondTimeRoundTheAttractLoopHoldsNoMorePictures) {
  Offscreen o;
  if (!o.unavailable().empty()) GTEST_SKIP() << "no offscreen window: " << o.unavailable();
  const std::vector<const char*> loop{battle::names::gamescene, scores::names::HighScores, shell::names::MenuScene};
  auto go_round = [&] {
    std::vector<int> held;
    for (const char* scene : loop) {
      o.world().load_scene(scene);
      o.step(20);
      EXPECT_EQ(o.world().scene_name(), scene);
      held.push_back(o.render().stats().textures);
    }
    return held;
  };
  std::vector<int> first = go_round();
  EXPECT_LT(first.front(), first.back()) << "the high-score screen and the menu bring pictures of their own";
  std::vector<int> second = go_round();
  for (std::size_t i = 0; i < loop.size(); ++i)
    EXPECT_LE(second[i], first.back()) << "pictures made again in " << loop[i];
}

}  // namespace

// The monkey run as the soak script runs it: the brinewake program with --monkey.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "tests/support/game_program.h"
#include "tests/support/harness.h"

namespace {

using engine::testing::Outcome;

Outcome run(const std::string& env, const std::string& args) { return engine::testing::run_game(env, args); }

std::string line_starting(const std::string& out, const std::string& head) {
  auto at = out.find("\n" + head);
  if (at == std::string::npos) return "";
  auto end = out.find('\n', at + 1);
  return out.substr(at + 1, end - at - 1);
}

// From the boot scene, five minutes of game time of random hands finds its way through the menu
// into both battles, Retro, the settings, the instructions and the high-score screen, and back,
// and the same seed is the same run. The frame limit only stops a run whose clock stood still
// (a menu left with the game paused), which is a failure.
TEST(Monkey, HeadlessRunGoesWhereTheButtonsLeadAndReplaysFromItsSeed) {
  const std::string args = "--headless --monkey --seed 3 --seconds 320 --frames 40000 --data-dir ";
  engine::testing::TempDir a, b;
  Outcome first = run("", args + a.path().string());
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find(", 320.0 s of game time,"), std::string::npos)
      << "the game clock stood still: " << line_starting(first.output, "summary: scene");
  std::string summary = line_starting(first.output, "monkey: seed 3:");
  ASSERT_FALSE(summary.empty()) << first.output;
  for (const char* scene : {" boot", " menuscene", " gamescene", " gamesceneMayhem", " RetroGame", " HighScores",
                            " settingsscene", " instruct1scene"})
    EXPECT_NE(summary.find(scene), std::string::npos) << scene << " not reached: " << summary;
  EXPECT_EQ(summary.find(" 0 focus changes"), std::string::npos) << summary;
  EXPECT_EQ(first.output.find("the game quit"), std::string::npos) << "the monkey pressed an exit button";

  Outcome again = run("", args + b.path().string());
  EXPECT_EQ(line_starting(again.output, "monkey: seed 3:"), summary);
}

#define GL_CHILD BRINEWAKE_GL_CHILD

// In a window the monkey's touches are SDL finger events: they press the menu's buttons too.
TEST(Monkey, InAWindowItsTouchesTravelAsSdlEvents) {
  engine::testing::TempDir dir;
  Outcome r = run(GL_CHILD "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy",
                  "--monkey --seed 5 --frames 420 --data-dir " + dir.path().string());
  if (r.output.find("cannot open a window") != std::string::npos) GTEST_SKIP() << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("monkey: 0.0 s: scene boot"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("s: scene instruct1scene"), std::string::npos) << r.output;
}

}  // namespace

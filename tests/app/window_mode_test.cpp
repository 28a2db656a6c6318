// The brinewake program's window mode, run as players and CI run it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/support/game_program.h"
#include "tests/support/harness.h"

namespace {

using engine::testing::Outcome;

// Runs the real program with chosen environment settings and arguments, then checks its exit
// status, its printed summary and any picture it wrote. Windowed tests draw through SDL's
// offscreen driver or with no display at all, and skip when the output says no window can be
// opened; the attract run is headless. Figures are read back from the summary with sscanf, so
// these tests depend on its exact wording.
Outcome run(const std::string& env, const std::string& args) { return engine::testing::run_game(env, args); }

#define GL_CHILD BRINEWAKE_GL_CHILD

// Neighbouring string literals are joined at compile time, so GL_CHILD has to expand to a literal,
// not to a variable.
const char* k_offscreen = GL_CHILD "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy";

TEST(WindowMode, ScreenshotWritesAPngOfTheAskedFrame) {
  engine::testing::TempDir dir;
  std::string png = (dir.path() / "shot.png").string();
  Outcome r = run(k_offscreen, "--scene renderdemo --size 640x480 --screenshot " + png + " --frames 4 --data-dir " +
                               dir.path().string());
  // Tested before the exit status, so a machine that cannot open a window skips the test instead
  // of failing it.
  if (r.output.find("cannot open a window") != std::string::npos) GTEST_SKIP() << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("wrote " + png + " (frame 4, 640x480)"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("4 frames"), std::string::npos) << r.output;
  std::ifstream in(png, std::ios::binary);
  // Filled with NULs first: a missing or short file leaves some in place, and the comparison with
  // the eight-byte PNG signature fails.
  std::string head(8, '\0');
  in.read(head.data(), 8);
  EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
}

TEST(WindowMode, WithoutADisplayItSaysSoAndStopsByItself) {
  engine::testing::TempDir dir;
  // Each -u removes a variable, so a display or driver set on the host machine cannot decide the
  // outcome.
  Outcome r = run("-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER " GL_CHILD,
              "--scene renderdemo --seconds 0.5 --data-dir " + dir.path().string());
  if (r.output.find("cannot open a window") != std::string::npos) GTEST_SKIP() << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("no display found"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("summary: scene renderdemo, 0.5 s of game time, 30 frames"), std::string::npos) << r.output;
  // The drawing of a frame is reported apart from its logic and physics, with the maximum.
  for (const char* what : {"game logic and physics", "rendering"}) {
    std::size_t at = r.output.find(std::string("summary: ") + what + " per frame: ");
    ASSERT_NE(at, std::string::npos) << what << ": " << r.output;
    double mean = -1, p99 = -1, max = -1;
    int frames = -1;
    // Parsing starts past the prefix and the label, 9 + 9 = 18 characters on for "rendering", so
    // one format serves both lines. A result of 4 means every figure was read.
    ASSERT_EQ(std::sscanf(r.output.c_str() + at + std::strlen("summary: ") + std::strlen(what),
                          " per frame: mean %lf ms, p99 %lf ms, max %lf ms over %d frames", &mean, &p99, &max, &frames),
              4)
        << r.output;
    EXPECT_EQ(frames, 30) << what;
    EXPECT_LE(mean, max) << what;
    // Only drawing has to show a mean above zero; game logic may print as 0.
    if (std::string(what) == "rendering") {
      EXPECT_GT(mean, 0);
    }
  }
}

TEST(WindowMode, BadOptionsAreRefusedWithTheReason) {
  engine::testing::TempDir dir;
  struct Case {
    const char* args;
    const char* says;
  } cases[] = {
      {"--size 800", "WIDTHxHEIGHT"},
      {"--size 10x10", "WIDTHxHEIGHT"},
      {"--size 800x600x2", "WIDTHxHEIGHT"},
      {"--windowed --fullscreen", "excludes"},
      {"--headless --screenshot x.png", "cannot be used headless"},
  };
  for (const Case& c : cases) {
    // One frame keeps the run short should an option be accepted. The text is checked as well as
    // the status, since a run can also fail for an unrelated reason.
    Outcome r = run(k_offscreen, std::string(c.args) + " --frames 1 --data-dir " + dir.path().string());
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << ": " << r.output;
  }
}

}  // namespace

namespace {

// The attract run's summary says what the pilot used: crates called, hull they gave back, mines
// thrown and the ships those sank.
TEST(WindowMode, TheAttractSummaryCountsCratesAndMines) {
  engine::testing::TempDir dir;
  Outcome r = run("", "--headless --attract --scene gamescene --seed 1 --seconds 90 --data-dir " + dir.path().string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("summary: rendering"), std::string::npos) << "nothing is drawn headless";
  int crates = -1, restored = -1, laid = -1, kills = -1;
  std::size_t at = r.output.find("summary: crates called");
  ASSERT_NE(at, std::string::npos) << r.output;
  const char* line = r.output.c_str() + at;
  // The counts start at -1, which no valid summary would print, and all four must be read before
  // the bounds below mean anything.
  ASSERT_EQ(std::sscanf(line, "summary: crates called %d, health restored %d, mines laid %d, mine kills %d", &crates,
                        &restored, &laid, &kills),
            4)
      << r.output;
  EXPECT_GE(laid, 5) << "one every ten seconds or so while ships are about";
  EXPECT_LE(laid, 9);
  EXPECT_GE(kills, 0);
  EXPECT_LE(kills, laid);
  EXPECT_GE(crates, 0);
  // A crate gives back at most 6 health, so two crates allow up to 12, and none allows only 0.
  EXPECT_LE(restored, 6 * crates);
}

}  // namespace

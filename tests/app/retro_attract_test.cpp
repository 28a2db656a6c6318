// The Retro attract mode as the program runs it: the autopilot plays, and the summary speaks of
// the Retro game's own kills, level and health.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "tests/support/harness.h"

namespace {

TEST(RetroAttract, TheAutopilotSinksShipsAndTheSummarySaysSo) {
  engine::testing::TempDir dir;
  std::string cmd = std::string(BRINEWAKE_APP_PATH) + " --headless --attract --scene RetroGame --seconds 60 --seed 1" +
                    " --data-dir " + dir.path().string() + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), p) != nullptr) out += buf.data();
  ASSERT_EQ(pclose(p), 0) << out;
  EXPECT_NE(out.find("summary: scene RetroGame, 60.0 s of game time, 3600 frames"), std::string::npos) << out;
  // Read with sscanf rather than std::regex, whose inlined copies g++ 12 warns about under the sanitizers.
  int score = -1, kills = -1, level = -1;
  std::size_t at = out.find("summary: score ");
  ASSERT_NE(at, std::string::npos) << out;
  ASSERT_EQ(std::sscanf(out.c_str() + at, "summary: score %d, kills %d, level reached %d", &score, &kills, &level), 3)
      << out;
  EXPECT_GT(kills, 5) << out;  // a minute of play sinks a handful
  EXPECT_GT(score, 0);
  // The Retro game has no convoy to report.
  int health = -1;
  char state[16] = {};
  at = out.find("summary: Retro game, health ");
  ASSERT_NE(at, std::string::npos) << out;
  ASSERT_EQ(std::sscanf(out.c_str() + at, "summary: Retro game, health %d of 6, state %15[a-z]", &health, state), 2) << out;
  EXPECT_TRUE(std::string(state) == "running" || std::string(state) == "over") << out;
}

}  // namespace

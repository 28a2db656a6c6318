// The Retro attract mode as the program runs it: the autopilot plays, and the summary speaks of
// the Retro game's own kills, level and health.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <regex>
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
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("summary: score (\\d+), kills (\\d+), level reached (\\d+)"))) << out;
  EXPECT_GT(std::stoi(m[2]), 5) << out;  // a minute of play sinks a handful
  EXPECT_GT(std::stoi(m[1]), 0);
  // The Retro game has no convoy to report.
  EXPECT_TRUE(std::regex_search(out, std::regex("summary: Retro game, health \\d of 6, state (running|over)\\n"))) << out;
}

}  // namespace

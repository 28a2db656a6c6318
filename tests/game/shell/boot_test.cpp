/*
 * Boots the shell in a simulated world and checks what a player's run begins with: one start line
 * in the log, the store keyed from disk, the frame rate and volume set, and the menu loaded after
 * the boot delay. BootTest owns the harness, and its boot() must run before a test touches
 * First::instance, which is null until the boot object has started. Gen and First keep class-wide
 * state, so the fixture resets Gen for each test. The last two tests stand apart: one calls the
 * date and time formatters directly, the other runs the built program and reads its output.
 */
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <string>

#include "engine/audio/audio_system.h"
#include "game/battle/gen.h"
#include "game/shell/first.h"
#include "game/shell/secured_store.h"
#include "tests/support/harness.h"

using engine::testing::Harness;

namespace {

// "VOX <n> Game Started at dd/MM/yyyy at hh:mm:ss <data folder>", hh on the 12-hour clock.
bool IsStartLine(const std::string& line, const std::string& data_dir) {
  const std::string head = " Game Started at ";
  if (line.rfind("VOX ", 0) != 0) return false;
  // Starts past the four characters of "VOX ". If i is still 4 after the digit loop there was no
  // line number, and the line is refused.
  std::size_t i = 4;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  if (i == 4 || line.compare(i, head.size(), head) != 0) return false;
  std::string rest = line.substr(i + head.size());
  // A '0' in the shape stands for any digit and every other character for itself. The fields
  // therefore sit at fixed offsets: day 0, month 3, hour 14, minute 17, second 20.
  const std::string shape = "00/00/0000 at 00:00:00 ";
  // The length test comes first, so that the substr here and rest[k] in the loop below stay within
  // the string.
  if (rest.size() != shape.size() + data_dir.size() || rest.substr(shape.size()) != data_dir) return false;
  for (std::size_t k = 0; k < shape.size(); ++k)
    if (shape[k] == '0' ? !std::isdigit(static_cast<unsigned char>(rest[k])) : rest[k] != shape[k]) return false;
  // std::stoi cannot throw here, because the shape loop has already proved that both characters
  // are digits.
  auto number = [&](std::size_t at) { return std::stoi(rest.substr(at, 2)); };
  return number(0) >= 1 && number(0) <= 31 && number(3) >= 1 && number(3) <= 12 && number(14) >= 1 &&
         number(14) <= 12 && number(17) < 60 && number(20) < 60;
}

struct BootTest : ::testing::Test {
  // Gen's values are static and would carry over from an earlier test. The body runs after h is
  // built but before any scene loads.
  BootTest() { Gen::Reset(); }
  Harness h{{.screen = {.width = 800, .height = 600}}};

  // Loads the boot scene and runs the frame in which the boot object starts.
  void boot() {
    // The helper returns void because the ASSERT_ macros leave a function with a bare return.
    ASSERT_TRUE(h.load("boot"));
    h.step();
    ASSERT_NE(First::instance, nullptr);
  }
};

TEST_F(BootTest, StartsTheRunAndKeysTheStoreFromDisk) {
  // A value saved by an earlier run, and a change that never was.
  Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
  // Rank is 4 on disk and 9 in memory only. Booting sets the key again, which reloads the file, so
  // the test ends by reading 4; a boot that kept the old table would give 9.
  Vaultrix::SetInt("Rank", 4);
  ASSERT_TRUE(Vaultrix::Save());
  Vaultrix::SetInt("Rank", 9);

  boot();
  int starts = 0;
  for (const auto& line : h.log_lines()) starts += IsStartLine(line.text, h.data_dir().string()) ? 1 : 0;
  EXPECT_EQ(starts, 1) << h.log_text();

  EXPECT_EQ(h.world().target_frame_rate(), 60);
  EXPECT_FLOAT_EQ(engine::audio(h.world())->master_volume(), 0.2f);
  EXPECT_EQ(Vaultrix::GetInt("Rank", 0), 4);
  EXPECT_TRUE(First::instance->object().survives_load());
}

TEST_F(BootTest, LoadsTheMenuOnTheFirstFrameAfterFourAndAHalfSecondsAndOnlyThenDrivesGen) {
  boot();
  const double started = h.world().clock().time();
  int frames = 0;
  // The test is <=, so the loop ends with the first frame whose time lies past the boot delay.
  // Each pass checks that nothing has happened yet, before it steps.
  while (h.world().clock().time() - started <= First::k_boot_seconds) {
    SCOPED_TRACE(frames);
    EXPECT_EQ(h.world().scene_name(), "boot");
    // Gen keeps its class-wide defaults until the boot object first runs it.
    EXPECT_FLOAT_EQ(Gen::Screen_XS, 1024);
    EXPECT_FALSE(Gen::flashphase);
    EXPECT_FALSE(h.logged("Resoloution"));
    h.step();
    // Stops a run that never leaves the boot scene. At 60 frames a second, 4.5 s is about 270
    // frames, well below the limit.
    ASSERT_LT(++frames, 400);
  }
  // That frame started the load, and the swap ends it.
  EXPECT_EQ(h.world().scene_name(), "menuscene");
  EXPECT_EQ(h.log_count("Resoloution = 800 x 600"), 1u);
  EXPECT_FLOAT_EQ(Gen::Screen_XS, 800);
  EXPECT_FLOAT_EQ(Gen::controlsplit, 330);
  EXPECT_TRUE(Gen::flashphase);

  // The boot object outlives the load and drives Gen's flash clock every frame from then on, through
  // every later scene; the boot screen itself is gone.
  ASSERT_NE(First::instance, nullptr);
  EXPECT_EQ(h.world().find("Submarine"), nullptr);
  h.world().load_scene("instruct1scene");
  int flips = 0;
  for (int i = 0; i < 72; ++i) {
    bool phase = Gen::flashphase;
    h.step();
    flips += Gen::flashphase != phase ? 1 : 0;
  }
  // Six periods fit in 72 frames, but the flash clock is not aligned with the loop's start, so one
  // flip may fall just outside.
  EXPECT_GE(flips, 5);  // one every 0.2 s over 1.2 s
  EXPECT_LE(flips, 6);
  EXPECT_NE(First::instance, nullptr);
  EXPECT_EQ(h.log_count("Resoloution"), 1u);
}

TEST_F(BootTest, ASecondBootObjectSaysSoAndStaysInert) {
  boot();
  First* first = First::instance;
  engine::Object& extra = h.world().create_object("First");
  // Lets the extra object live through the swap to the menu. Otherwise the load would remove it
  // and the check on alive would say nothing about what First does.
  extra.set_survives_load(true);
  engine::Ref<engine::Object> alive = &extra;
  First& second = extra.add<First>();
  h.step();
  EXPECT_EQ(h.log_count("Cannot have two instances of singleton. Self destruction in 3..."), 1u);
  EXPECT_EQ(First::instance, first);

  h.step_seconds(5);
  EXPECT_EQ(h.world().scene_name(), "menuscene");
  ASSERT_TRUE(alive);  // despite its words, it does not go
  EXPECT_FALSE(second.done);
  EXPECT_EQ(h.log_count("Game Started"), 1u);
  EXPECT_EQ(h.log_count("Resoloution"), 1u);
  EXPECT_EQ(First::instance, first);
}

TEST(BootClock, TheStartLineUsesTheDayFirstDateAndTheTwelveHourClock) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char* date;
    const char* time;
  };
  const Case cases[] = {
      {2024, 3, 7, 13, 5, 9, "07/03/2024", "01:05:09"},
      {2024, 12, 31, 0, 0, 0, "31/12/2024", "12:00:00"},  // midnight is twelve
      {1999, 1, 1, 12, 30, 59, "01/01/1999", "12:30:59"},
      {2031, 6, 15, 23, 59, 58, "15/06/2031", "11:59:58"},
      {2031, 6, 15, 9, 4, 0, "15/06/2031", "09:04:00"},
  };
  for (const Case& c : cases) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    EXPECT_EQ(First::FormatDate(t), c.date);
    EXPECT_EQ(First::FormatTime(t), c.time);
  }
}

TEST(BootRun, TheGameStartsAtTheBootSceneAndReachesTheMenu) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "starts the program itself; in the browser build the page test boots it";
#endif
  engine::testing::TempDir dir;
  // Five seconds outlast the boot delay, so the summary must name the menu. Standard error is
  // merged into the pipe, so either stream may carry the text looked for.
  std::string cmd = std::string(BRINEWAKE_APP_PATH) + " --headless --seconds 5 --seed 1 --data-dir '" +
                    dir.path().string() + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), p) != nullptr) out += buf.data();
  // pclose gives the child's wait status, which is 0 only for a normal exit with code 0. The loop
  // above reads to the end first, so the child is not cut off while still writing.
  EXPECT_EQ(pclose(p), 0) << out;
  EXPECT_NE(out.find("Game Started at"), std::string::npos) << out;
  EXPECT_NE(out.find("summary: scene menuscene,"), std::string::npos) << out;
}

}  // namespace

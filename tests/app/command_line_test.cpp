// The brinewake program's command line and its hold on the data folder, run as players run it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/paths.h"
#include "tests/support/game_program.h"
#include "tests/support/harness.h"

// POSIX leaves it to the program to declare this. RunningGame passes it on so that the child gets
// the test's environment.
extern char** environ;

namespace {

using engine::testing::Outcome;

// The 20 is the limit that the "still running after 20 s" message below speaks of, so the two have
// to change together.
Outcome run(const std::string& args) { return engine::testing::run_game("", args, 20); }

TEST(CommandLine, EveryNumberIsCheckedAndTheErrorGivesARangeAPersonReads) {
  engine::testing::TempDir dir;
  struct Case {
    const char* args;
    const char* range;
  };
  // Each value fails in its own way: 1e400 is beyond a double, 99999999999999999999 is beyond 64
  // bits, 0x10 is not decimal, and 0100x768 has a leading zero. The second field is the option the
  // error must name.
  const Case cases[] = {
      {"--seconds nan", "--seconds"},  {"--seconds inf", "--seconds"},    {"--seconds -1", "--seconds"},
      {"--seconds 1e400", "--seconds"}, {"--seconds ''", "--seconds"},     {"--frames 99999999999999999999", "--frames"},
      {"--frames -1", "--frames"},     {"--frames 1.5", "--frames"},      {"--frames 0x10", "--frames"},
      {"--seed -1", "--seed"},         {"--seed 12abc", "--seed"},        {"--size 0100x768", "--size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Outcome r = run(std::string("--headless ") + c.args + " --data-dir " + dir.path().string());
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.status, 124) << "still running after 20 s";  // timeout's own status
    EXPECT_NE(r.output.find(c.range), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" to "), std::string::npos) << r.output;
    EXPECT_LT(r.output.size(), 400u) << r.output;
  }
  // The largest unsigned 64-bit number, 2^64 - 1, is a valid seed, so the check must not stop
  // short of the top of the range.
  Outcome ok = run("--headless --scene gamescene --frames 3 --seconds 0.5 --seed 18446744073709551615 --data-dir " +
                   dir.path().string());
  EXPECT_EQ(ok.status, 0) << ok.output;
}

// A game started in the background, stopped by the test.
class RunningGame {
 public:
  explicit RunningGame(const std::filesystem::path& dir) {
    // argv keeps a pointer into this string, so it has to be a named local that lives until the
    // spawn is done.
    std::string d = dir.string();
    // The frame count is far more than the test needs, so that the game is still running when
    // stop() is called.
    const char* argv[] = {BRINEWAKE_APP_PATH, "--headless", "--scene", "menuscene", "--frames", "100000000",
                          "--data-dir", d.c_str(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn(&pid_, BRINEWAKE_APP_PATH, &quiet, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&quiet);
  }
  ~RunningGame() { stop(); }
  // Kills the game and waits for it, so the process is gone on return. Zeroing pid_ makes the
  // destructor's later call return -1 instead of signalling a number the system may have given to
  // another process.
  int stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGKILL);
    int st = 0;
    waitpid(pid_, &st, 0);
    pid_ = 0;
    return st;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
};

TEST(CommandLine, OneGameAtATimeOwnsADataFolderAndPrefsSetIsRefusedWhileItRuns) {
  engine::testing::TempDir dir;
  ASSERT_EQ(run("--data-dir " + dir.path().string() + " prefs set Rank 3").status, 0);
  RunningGame game(dir.path());
  ASSERT_GT(game.pid(), 0);
  // The game is up once the folder's lock names it; then a second game is refused, and so is prefs set.
  const std::string holder = "the game (pid " + std::to_string(game.pid()) + ")";
  // Waits up to 400 * 50 ms = 20 s. The loop asserts nothing itself; if the lock never names the
  // game, the checks below have to show it.
  for (int i = 0; i < 400; ++i) {
    if (engine::read_file(dir.path() / engine::k_folder_lock_file).value_or("").rfind(holder, 0) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Outcome second = run("--headless --frames 1 --data-dir " + dir.path().string());
  EXPECT_NE(second.status, 0) << second.output;
  EXPECT_NE(second.output.find("pid " + std::to_string(game.pid())), std::string::npos) << second.output;

  Outcome set = run("--data-dir " + dir.path().string() + " prefs set Rank 4");
  EXPECT_NE(set.status, 0) << set.output;
  EXPECT_NE(set.output.find("the game is running"), std::string::npos) << set.output;
  EXPECT_NE(set.output.find("nothing was changed"), std::string::npos) << set.output;
  // Reading is still allowed while the game runs.
  Outcome get = run("--data-dir " + dir.path().string() + " prefs get Rank");
  // Still the 3 stored before the game started, which also shows that the refused set of 4 changed
  // nothing.
  EXPECT_EQ(get.output, "3\n");
  game.stop();
  // SIGKILL gave the game no chance to tidy up, so this shows that a dead holder does not keep the
  // folder locked.
  EXPECT_EQ(run("--data-dir " + dir.path().string() + " prefs set Rank 4").status, 0);
}

}  // namespace

namespace {

// Returns the whole log as one string, or an empty one when the file cannot be opened. Lines
// longer than the buffer arrive in pieces and are joined again.
std::string log_of(const std::filesystem::path& dir) {
  std::FILE* f = std::fopen((dir / "brinewake.log").c_str(), "r");
  std::string text;
  if (f == nullptr) return text;
  std::array<char, 512> buf{};
  while (std::fgets(buf.data(), static_cast<int>(buf.size()), f) != nullptr) text += buf.data();
  std::fclose(f);
  return text;
}

TEST(CommandLine, LowQualityIsForTheRunItIsGivenTo) {
  engine::testing::TempDir dir;
  auto battle = [&](const char* extra) {
    return run("--headless --scene gamescene --frames 3 --data-dir '" + dir.path().string() + "' " + extra);
  };
  Outcome low = battle("--low-quality");
  ASSERT_EQ(low.status, 0) << low.output;
  EXPECT_NE(log_of(dir.path()).find("Using Diffuse shaders"), std::string::npos);
  // Both runs share the folder, so that a stored flag would reach the second one. The log is
  // removed so that the last check does not find the first run's line.
  std::filesystem::remove(dir.path() / "brinewake.log");
  Outcome normal = battle("");
  ASSERT_EQ(normal.status, 0) << normal.output;
  EXPECT_EQ(log_of(dir.path()).find("Using Diffuse shaders"), std::string::npos) << "the flag was stored";
}

}  // namespace

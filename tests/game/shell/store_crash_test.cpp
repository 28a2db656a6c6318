// The secured store under a process killed in the middle of its save, and under several threads
// saving at once: whatever happens, a load finds every key with its old or its new value.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/paths.h"
#include "game/shell/secured_store.h"
#include "game/shell/store_settings.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int k_keys = 10;

std::string key(int i) { return "K" + std::to_string(i); }

// The child's side: it tells the parent, through a pipe, the value each save is about to store
// and the step it is killed at.
int g_report = -1;
std::atomic<int> g_countdown{0};

void report(char tag, int value) {
  char msg[8] = {tag};
  std::memcpy(msg + 1, &value, sizeof value);
  (void)!::write(g_report, msg, 1 + sizeof value);
}

int kill_at_countdown(engine::FileStep step, const fs::path& target) {
  if (g_countdown.fetch_sub(1) == 1) {
    // The step, and whether it was the main file's (0) or a backup's (1).
    report('k', static_cast<int>(step) * 2 + (target.filename() == "Vaultrix.json" ? 0 : 1));
    ::raise(SIGKILL);
  }
  return 0;
}

// Saves the table again and again, each time with every key one higher, until it is killed.
[[noreturn]] void save_until_killed(int first) {
  Vaultrix::SetSecretKey(built_in_store_settings().secret);
  for (int v = first; v < first + 100000; ++v) {
    report('v', v);
    for (int i = 0; i < k_keys; ++i) Vaultrix::SetInt(key(i), v);
    Vaultrix::Save();
  }
  ::_exit(3);
}

struct Kill {
  int old_value = 0;   // the value of the last save that finished
  int new_value = 0;   // the value of the save it was killed in
  int step = -1;       // the save's step it was killed at; -1: killed from outside
};

// Runs one child and kills it: at the n-th file step of its saves, or after `after` from outside.
Kill run_child(int first, int n, std::chrono::microseconds after) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    g_report = fds[1];
    if (n > 0) {
      g_countdown = n;
      engine::set_file_step_hook(&kill_at_countdown);
    }
    save_until_killed(first);
  }
  ::close(fds[1]);
  if (n == 0) {
    std::this_thread::sleep_for(after);
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended with " << status;
  Kill k;
  k.old_value = k.new_value = first - 1;
  char msg[8];
  while (::read(fds[0], msg, 1 + sizeof(int)) == static_cast<ssize_t>(1 + sizeof(int))) {
    int value = 0;
    std::memcpy(&value, msg + 1, sizeof value);
    if (msg[0] == 'v') {
      k.old_value = k.new_value;
      k.new_value = value;
    } else {
      k.step = value;
    }
  }
  ::close(fds[0]);
  return k;
}

class StoreUnderFire : public ::testing::Test {
 protected:
  StoreUnderFire() { Vaultrix::Forget(); }
  ~StoreUnderFire() override {
    engine::set_file_step_hook(nullptr);
    Vaultrix::Forget();
  }
  engine::testing::Harness h{{.catalogue = std::make_shared<engine::Catalogue>(), .install_systems = false}};
};

TEST_F(StoreUnderFire, AKilledSaveLeavesEveryKeyWithItsOldOrNewValue) {
  Vaultrix::SetSecretKey(built_in_store_settings().secret);
  for (int i = 0; i < k_keys; ++i) Vaultrix::SetInt(key(i), 0);
  ASSERT_TRUE(Vaultrix::Save());

  const char* const step_names[] = {"create", "write", "flush", "rename", "flush folder", "move aside"};
  std::map<std::string, int> kills;  // by step
  std::map<std::string, int> outcomes;
  std::mt19937 random(7);
  int value = 1;
  // A save has 20 steps (the main file's create, write, flush, rename and folder flush, and each
  // backup's create, write and rename): 240 kills aimed at steps cover each step of twelve saves,
  // and 60 more at random moments catch the work between the steps.
  constexpr int k_aimed = 240, k_random = 60;
  for (int round = 0; round < k_aimed + k_random; ++round) {
    const bool aimed = round < k_aimed;
    Kill k = run_child(value, aimed ? round + 1 : 0, std::chrono::microseconds(random() % 4000));
    if (k.step < 0) {
      kills["at a random moment"]++;
    } else {
      kills[step_names[k.step / 2]]++;
      if (k.step / 2 != static_cast<int>(engine::FileStep::flush_folder))
        kills[std::string(step_names[k.step / 2]) + (k.step % 2 == 0 ? " of the main file" : " of a backup")]++;
    }

    h.world().log().clear_captured();
    Vaultrix::SetSecretKey(built_in_store_settings().secret);
    ASSERT_FALSE(Vaultrix::source.empty()) << "round " << round << ": nothing could be loaded\n" << h.log_text();
    const int loaded = Vaultrix::GetInt(key(0), -1);
    for (int i = 0; i < k_keys; ++i) {
      ASSERT_TRUE(Vaultrix::HasKey(key(i))) << "round " << round << " lost " << key(i);
      ASSERT_EQ(Vaultrix::GetInt(key(i), -1), loaded) << "round " << round;
    }
    ASSERT_TRUE(loaded == k.old_value || loaded == k.new_value)
        << "round " << round << ": loaded " << loaded << ", saved " << k.old_value << " then " << k.new_value;
    outcomes[loaded == k.new_value ? "new value" : "old value"]++;
    outcomes[Vaultrix::source == Vaultrix::filename ? "from the main file" : "from a backup"]++;
    value = loaded + 1;
  }
  for (const auto& [step, n] : kills) std::printf("kills %s: %d\n", step.c_str(), n);
  for (const auto& [what, n] : outcomes) std::printf("outcome %s: %d\n", what.c_str(), n);
  for (const char* step : {"create", "write", "flush", "rename", "flush folder"}) EXPECT_GE(kills[step], 12) << step;
  EXPECT_GE(kills["rename of a backup"], 60);
  EXPECT_EQ(kills["at a random moment"], k_random);
  EXPECT_GT(outcomes["new value"], 0);
  EXPECT_GT(outcomes["old value"], 0);

  // The next run's first save clears away what the killed writers left behind.
  pid_t next_run = ::fork();
  if (next_run == 0) {
    Vaultrix::SetSecretKey(built_in_store_settings().secret);
    ::_exit(Vaultrix::Save() ? 0 : 1);
  }
  int status = -1;
  ::waitpid(next_run, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (const auto& e : fs::directory_iterator(h.data_dir()))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(StoreUnderFire, ThreadsSavingAtOnceEachSaveWhole) {
  Vaultrix::SetSecretKey(built_in_store_settings().secret);
  for (int i = 0; i < k_keys; ++i) Vaultrix::SetInt(key(i), i);
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&] {
      for (int n = 0; n < 20; ++n)
        if (!Vaultrix::Save()) ++failed;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failed, 0) << h.log_text();
  const std::string main = engine::read_file(Vaultrix::filename).value_or("");
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(engine::read_file(Vaultrix::PathOf(i)).value_or(""), main) << i;
  Vaultrix::SetSecretKey(built_in_store_settings().secret);
  EXPECT_EQ(Vaultrix::source, Vaultrix::filename);
  for (int i = 0; i < k_keys; ++i) EXPECT_EQ(Vaultrix::GetInt(key(i), -1), i);
}

}  // namespace

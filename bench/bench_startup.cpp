// How soon the game shows something, under Mesa's llvmpipe (SDL's offscreen driver) at 1024 x 768,
// each frame finished before the clock stops. Every iteration is a start of its own, in a process
// of its own: nothing painted, synthesised or built by an earlier one is in memory.
// - BootToFirstFrame: the window and its GL context, the world and its systems, then the boot
//   scene built and its first frame drawn: a start of the game, less the loading of the program.
// - MenuPressToBattle/mode/warm/boot: a mode button pressed on the menu, then the frames until the
//   battle's first one is drawn. The menu plays its press sound for a second before it loads the
//   scene, so the figure that matters is load_ms: the frame that builds the battle and draws it,
//   and the one after. With boot:1 the start is a player's: the title for its 4.5 s and the menu
//   for 1.5 s, in real time at 60 frames a second, then the press. With boot:0 the menu is loaded
//   straight away (as `--scene menuscene` would), so nothing is made ahead of the press.
// The second argument is the data folder: 0 cold (empty, as on a first run), 1 warm (filled by
// an earlier start that played the mode). Counters: mean, min and max of each figure, and the
// pictures painted (rather than read back or made ahead) by the load.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "content/art_cache.h"
#include "game/battle/gen.h"
#include "game/battle/names.h"
#include "game/retro/names.h"
#include "game/shell/names.h"
#include "game/shell/secured_store.h"
#include "tests/support/harness.h"
#include "tests/support/offscreen.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// What the boot scene does for a menu started on its own: the store's key and Gen's frames.
class BootStandIn final : public engine::Behaviour {
 public:
  void update() override { Gen::PerFrame(); }
};

struct Figures {
  std::vector<double> samples;
  void add(double ms) { samples.push_back(ms); }
  void report(benchmark::State& state, const std::string& name) const {
    if (samples.empty()) return;
    double sum = 0;
    for (double s : samples) sum += s;
    state.counters[name + "_mean"] = sum / static_cast<double>(samples.size());
    state.counters[name + "_min"] = *std::min_element(samples.begin(), samples.end());
    state.counters[name + "_max"] = *std::max_element(samples.begin(), samples.end());
  }
};

constexpr int k_no_gl = 3;
constexpr std::size_t k_max_figures = 4;
using Results = std::array<double, k_max_figures>;

// Runs `start` in a child process, a fresh start with nothing in memory, and returns what it
// measured; an empty answer when it failed. The benchmark's own process never opens a window, so
// the child inherits no renderer's threads.
bool in_a_fresh_process(benchmark::State& state, const std::function<Results()>& start, Results& out) {
  int fds[2];
  if (pipe(fds) != 0) {
    state.SkipWithError("no pipe");
    return false;
  }
  pid_t pid = fork();
  if (pid < 0) {
    state.SkipWithError("no fork");
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    Results r = start();
    bool ok = r[0] >= 0;
    if (ok) ok = write(fds[1], r.data(), sizeof r) == static_cast<ssize_t>(sizeof r);
    close(fds[1]);
    _exit(ok ? 0 : k_no_gl);
  }
  close(fds[1]);
  ssize_t got = read(fds[0], out.data(), sizeof out);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == k_no_gl) {
    state.SkipWithError("no offscreen GL");
    return false;
  }
  if (got != static_cast<ssize_t>(sizeof out) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    state.SkipWithError("the start failed");
    return false;
  }
  return true;
}

// Runs frames at 60 a second of real time, as a player's screen would, until `seconds` of game
// time have passed or `until` holds.
void play(engine::testing::Offscreen& o, float seconds, const std::function<bool()>& until = {}) {
  const auto frame = std::chrono::microseconds(16667);
  auto next = Clock::now();
  for (int i = 0; i < static_cast<int>(seconds * 60) && !(until && until()); ++i) {
    o.step();
    next += frame;
    std::this_thread::sleep_until(next);
  }
}

void BootToFirstFrame(benchmark::State& state) {
  const bool warm = state.range(0) == 1;
  engine::testing::TempDir dir;
  Figures total, window, scene;
  auto start = [&dir] {
    Results r{};
    auto t0 = Clock::now();
    engine::testing::Offscreen o(dir.path());
    if (!o.unavailable().empty()) return Results{-1};
    o.render().set_finish_frames(true);
    r[1] = ms_since(t0);
    auto t1 = Clock::now();
    o.world().load_scene(shell::names::boot);
    o.step();
    r[2] = ms_since(t1);
    r[0] = ms_since(t0);
    o.step(2);  // the boot scene's next frames, as a start goes on
    return r;
  };
  Results r{};
  if (warm && !in_a_fresh_process(state, start, r)) return;  // fills the folder
  for (auto _ : state) {
    if (!warm) std::filesystem::remove_all(content::art_cache::folder(dir.path()));
    if (!in_a_fresh_process(state, start, r)) return;
    total.add(r[0]);
    window.add(r[1]);
    scene.add(r[2]);
  }
  total.report(state, "first_frame_ms");
  window.report(state, "window_and_systems_ms");
  scene.report(state, "scene_and_frame_ms");
}

const char* k_press[] = {shell::names::OnPlayClassicPressed, shell::names::OnPlayMayhemPressed,
                         shell::names::OnPlayRetroPressed};
const char* k_scene[] = {battle::names::gamescene, battle::names::gamesceneMayhem, retro::names::RetroGame};

void MenuPressToBattle(benchmark::State& state) {
  const auto mode = static_cast<std::size_t>(state.range(0));
  const bool warm = state.range(1) == 1;
  const bool through_boot = state.range(2) == 1;
  engine::testing::TempDir dir;
  Figures press, load;
  double painted = 0;
  // An earlier start that played this mode: its pictures are in the folder.
  auto prime = [&dir, mode] {
    engine::testing::Offscreen o(dir.path());
    if (!o.unavailable().empty()) return Results{-1};
    o.world().load_scene(k_scene[mode]);
    o.step(2);
    return Results{};
  };
  auto start = [&dir, mode, through_boot] {
    engine::testing::Offscreen o(dir.path());
    if (!o.unavailable().empty()) return Results{-1};
    o.render().set_finish_frames(true);
    engine::World& w = o.world();
    if (through_boot) {
      w.load_scene(shell::names::boot);
      play(o, 10, [&w] { return w.scene_name() == shell::names::menuscene; });
      play(o, 1.5f);
    } else {
      Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
      Gen::Startup();
      engine::Object& stand_in = w.create_object("BootStandIn");
      stand_in.set_survives_load(true);
      stand_in.add<BootStandIn>();
      w.load_scene(shell::names::menuscene);
      o.step(30);
    }
    engine::Object* menu = w.find("MenuGUI");
    if (menu == nullptr) return Results{-1};
    const std::size_t painted_before = content::art_cache::counts().painted;
    auto t0 = Clock::now();
    menu->send(k_press[mode]);
    double frame_ms = 0;
    for (int i = 0; i < 600 && w.scene_name() != k_scene[mode]; ++i) {
      auto t = Clock::now();
      o.step();
      frame_ms = ms_since(t);
    }
    // The scene swaps in at the end of a frame; the next one is the first with its behaviours
    // started.
    auto t = Clock::now();
    o.step();
    double first = ms_since(t);
    Results r{ms_since(t0), frame_ms + first,
              static_cast<double>(content::art_cache::counts().painted - painted_before)};
    o.step(2);
    return r;
  };
  Results r{};
  if (warm && !in_a_fresh_process(state, prime, r)) return;
  for (auto _ : state) {
    if (!warm) std::filesystem::remove_all(content::art_cache::folder(dir.path()));
    if (!in_a_fresh_process(state, start, r)) return;
    press.add(r[0]);
    load.add(r[1]);
    painted = std::max(painted, r[2]);
  }
  press.report(state, "press_to_first_frame_ms");
  load.report(state, "load_ms");
  state.counters["pictures_painted_at_load_max"] = painted;
}

BENCHMARK(BootToFirstFrame)->ArgName("warm")->Arg(0)->Arg(1)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(MenuPressToBattle)
    ->ArgNames({"mode", "warm", "boot"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {1, 0}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

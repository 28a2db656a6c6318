// How soon the game shows something, under Mesa's llvmpipe (SDL's offscreen driver) at 1024 x 768,
// each frame finished before the clock stops.
// - BootToFirstFrame: the window and its GL context, the world and its systems, then the boot
//   scene built and its first frame drawn: a start of the game, less the loading of the program.
// - MenuPressToBattle/mode: a mode button pressed on the menu, then the frames until the battle's
//   first one is drawn. The menu plays its press sound for a second before it loads the scene, so
//   the figure that matters is load_ms: the frame that builds the battle and draws it.
// The second argument is the cache: 0 cold (a fresh data folder, as on a new machine), 1 warm (the
// folder an earlier start filled). Each iteration is a fresh start: nothing painted in an earlier
// one is kept in memory. Counters: mean, min and max of each figure over the iterations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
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

// A data folder for the iterations: emptied before each cold one, filled once for the warm ones.
class Folder {
 public:
  explicit Folder(bool warm) : warm_(warm) {}
  const std::filesystem::path& prepare() {
    if (!warm_ || !filled_) std::filesystem::remove_all(dir_.path() / "cache");
    content::art_cache::forget_this_run();
    return dir_.path();
  }
  // Called once the start is over; a warm folder is then kept as it is.
  void started() { filled_ = true; }
  bool needs_priming() const { return warm_ && !filled_; }

 private:
  engine::testing::TempDir dir_;
  bool warm_;
  bool filled_ = false;
};

void BootToFirstFrame(benchmark::State& state) {
  Folder folder(state.range(0) == 1);
  Figures total, window, scene;
  for (auto _ : state) {
    if (folder.needs_priming()) {
      state.PauseTiming();
      engine::testing::Offscreen prime(folder.prepare());
      prime.world().load_scene(shell::names::boot);
      prime.step();
      folder.started();
      state.ResumeTiming();
    }
    const std::filesystem::path& dir = folder.prepare();
    auto t0 = Clock::now();
    engine::testing::Offscreen o(dir);
    if (!o.unavailable().empty()) {
      state.SkipWithError(("no offscreen GL: " + o.unavailable()).c_str());
      return;
    }
    o.render().set_finish_frames(true);
    double w = ms_since(t0);
    auto t1 = Clock::now();
    o.world().load_scene(shell::names::boot);
    o.step();
    double s = ms_since(t1);
    total.add(ms_since(t0));
    window.add(w);
    scene.add(s);
    folder.started();
    state.PauseTiming();
    o.step(2);  // the boot scene's first frames after the one timed, untimed, as a start goes on
    state.ResumeTiming();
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
  Folder folder(state.range(1) == 1);
  Figures press, load;
  for (auto _ : state) {
    state.PauseTiming();
    engine::testing::Offscreen o(folder.prepare());
    if (!o.unavailable().empty()) {
      state.SkipWithError(("no offscreen GL: " + o.unavailable()).c_str());
      return;
    }
    o.render().set_finish_frames(true);
    Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
    Gen::Startup();
    engine::Object& stand_in = o.world().create_object("BootStandIn");
    stand_in.set_survives_load(true);
    stand_in.add<BootStandIn>();
    if (folder.needs_priming()) {
      // An earlier start played this mode: its pictures and sounds are in the folder.
      o.world().load_scene(k_scene[mode]);
      o.step(2);
      folder.started();
    }
    o.world().load_scene(shell::names::menuscene);
    o.step(30);
    engine::Object* menu = o.world().find("MenuGUI");
    if (menu == nullptr) {
      state.SkipWithError("the menu has no MenuGUI");
      return;
    }
    state.ResumeTiming();
    auto t0 = Clock::now();
    menu->send(k_press[mode]);
    double frame_ms = 0;
    for (int i = 0; i < 600 && o.world().scene_name() != k_scene[mode]; ++i) {
      auto t = Clock::now();
      o.step();
      frame_ms = ms_since(t);
    }
    // The scene swaps in at the end of a frame; the next one is the battle's first drawn.
    auto t = Clock::now();
    o.step();
    double first = ms_since(t);
    press.add(ms_since(t0));
    load.add(frame_ms + first);
    folder.started();
    state.PauseTiming();
    o.step(2);
    state.ResumeTiming();
  }
  press.report(state, "press_to_first_frame_ms");
  load.report(state, "load_ms");
}

BENCHMARK(BootToFirstFrame)->ArgName("warm")->Arg(0)->Arg(1)->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(MenuPressToBattle)
    ->ArgNames({"mode", "warm"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

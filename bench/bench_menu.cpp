// The front end: building the menu scene in a fresh world (its pictures and sounds are made in
// code on first use), and a steady menu frame with the buttons blinking and a finger turning the
// knob. A steady frame allocates nothing.
#include <benchmark/benchmark.h>

#include "engine/core/alloc_counter.h"
#include "engine/ui/layout.h"
#include "game/battle/gen.h"
#include "game/shell/secured_store.h"
#include "tests/support/harness.h"

namespace {

void BM_MenuSceneFirstBuild(benchmark::State& state) {
  for (auto _ : state) {
    engine::testing::Harness h;
    Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
    h.load("menuscene");
    benchmark::DoNotOptimize(h.world().object_count());
  }
}
BENCHMARK(BM_MenuSceneFirstBuild)->Unit(benchmark::kMillisecond);

void BM_MenuSteadyFrame(benchmark::State& state) {
  Gen::Reset();
  engine::testing::Harness h;
  h.load("boot");
  h.step_seconds(5);
  engine::Object* knob = h.world().find("VolumeKnob");
  glm::vec2 at = engine::ui::layout_to_screen(glm::vec2(engine::ui::layout_bounds(*knob).centre), h.world().screen());
  h.touch_begin(0, at);
  h.step();
  h.touch_move(0, at + glm::vec2(0, 5));  // the knob's first turn adds its keys to the settings
  h.step(30);
  float dy = 0;
  engine::alloc::Scope scope;
  std::int64_t frames = 0;
  for (auto _ : state) {
    dy = dy > 40 ? -40 : dy + 1;  // back and forth over the knob's travel
    h.touch_move(0, at + glm::vec2(0, dy));
    h.step();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      engine::alloc::available() ? static_cast<double>(scope.allocations()) / static_cast<double>(frames) : -1;
}
BENCHMARK(BM_MenuSteadyFrame);

}  // namespace

BENCHMARK_MAIN();

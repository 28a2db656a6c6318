// Allocations over a long busy battle played by the autopilot, as the attract mode plays it: the
// hull and the escapes are held off the end, so the battle runs on through its levels with ships,
// charges, missiles, torpedoes and aircraft coming and going. After the first second of play a
// frame is to allocate nothing: spawns take the trees of destroyed objects (or ones built while
// the scene loaded), texts update in the buffers they have, and every sound was made at load.
//
// Counters, over the frames after the first second: allocs_per_frame (mean), allocs_max_frame,
// allocs_total and frames_allocating; kills and level say how far the battle got.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "engine/core/alloc_counter.h"
#include "game/battle/autopilot.h"
#include "game/battle/game.h"
#include "game/battle/gen.h"
#include "game/battle/names.h"
#include "game/battle/score.h"
#include "game/shell/secured_store.h"
#include "tests/support/harness.h"

namespace {

constexpr int k_warm_up = 60;  // the first second

void busy_battle(benchmark::State& state, const char* scene) {
  int frames = static_cast<int>(state.range(0));
  for (auto _ : state) {
    engine::testing::Harness h{engine::testing::HarnessDesc{.keep_records = false}};
    Vaultrix::SetSecretKey("BenchSecret0123456789a");
    Gen::Reset();
    Gen::GenStart();
    h.load(scene);
    h.step();
    engine::Object& pilot = h.world().create_object("Autopilot");
    pilot.transform().set_position({0, -0.6f, 36});
    pilot.add<Autopilot>();
    std::uint64_t total = 0, worst = 0, allocating = 0;
    for (int f = 0; f < frames; ++f) {
      Score::health = Score::maxhealth;
      Score::convoy = 0;
      engine::alloc::Scope scope;
      h.step();
      if (f < k_warm_up) continue;
      std::uint64_t n = scope.allocations();
      total += n;
      worst = std::max(worst, n);
      allocating += n > 0 ? 1 : 0;
    }
    auto measured = static_cast<double>(std::max(frames - k_warm_up, 1));
    bool counted = engine::alloc::available();
    state.counters["allocs_per_frame"] = counted ? static_cast<double>(total) / measured : -1;
    state.counters["allocs_max_frame"] = counted ? static_cast<double>(worst) : -1;
    state.counters["allocs_total"] = counted ? static_cast<double>(total) : -1;
    state.counters["frames_allocating"] = counted ? static_cast<double>(allocating) : -1;
    state.counters["kills"] = Game::kills;
    state.counters["level"] = Game::current_level;
  }
}

// Ten minutes of play at 60 frames a second.
void BM_BusyClassicBattleAllocations(benchmark::State& state) { busy_battle(state, battle::names::gamescene); }
BENCHMARK(BM_BusyClassicBattleAllocations)->Arg(36000)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_BusyMayhemBattleAllocations(benchmark::State& state) { busy_battle(state, battle::names::gamesceneMayhem); }
BENCHMARK(BM_BusyMayhemBattleAllocations)->Arg(36000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Loading a battle scene, what it builds ahead of play included: the time, the allocations and the
// trees left waiting for play.
void scene_load(benchmark::State& state, const char* scene) {
  std::uint64_t allocations = 0;
  std::size_t parked = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      engine::testing::Harness h{engine::testing::HarnessDesc{.keep_records = false}};
      Vaultrix::SetSecretKey("BenchSecret0123456789a");
      Gen::Reset();
      Gen::GenStart();
      state.ResumeTiming();
      engine::alloc::Scope scope;
      h.load(scene);
      allocations = scope.allocations();
      state.PauseTiming();
      parked = h.world().parked_count();
    }
    state.ResumeTiming();
  }
  state.counters["allocs"] = engine::alloc::available() ? static_cast<double>(allocations) : -1;
  state.counters["trees_waiting"] = static_cast<double>(parked);
}
void BM_MayhemSceneLoad(benchmark::State& state) { scene_load(state, battle::names::gamesceneMayhem); }
BENCHMARK(BM_MayhemSceneLoad)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Supply drops and mines: a frame of a battle with six mines afloat, bobbing and drifting onto
// their lanes, while both launcher buttons count their cool-downs down. A steady frame allocates
// nothing, countdown ticks included.
#include <benchmark/benchmark.h>

#include "engine/core/alloc_counter.h"
#include "game/air/mines.h"
#include "game/battle/game.h"
#include "game/battle/gen.h"
#include "game/battle/score.h"
#include "game/shell/secured_store.h"
#include "tests/support/harness.h"

namespace {

void BM_MinesAfloatFrame(benchmark::State& state) {
  engine::testing::Harness h;
  Vaultrix::SetSecretKey("BenchSecret0123456789a");
  Gen::Reset();
  Gen::GenStart();
  h.load("gamescene");
  h.step();
  Game& game = *h.world().find("Game")->get<Game>();
  game.nexttime = 1e9f;  // an empty sea: only the mines and the HUD move
  for (int i = 0; i < 6; ++i) {
    h.world().create("Mine", {-50.0f + 20.0f * static_cast<float>(i), -0.1f, 71.5f + 10.0f * static_cast<float>(i)});
    ++Mines::minesactive;
  }
  game.nexthealthcrate = 1e6f;  // a long wait: the repair button counts down the whole run
  h.step(60 * 10);              // splashes gone, the banner past
  engine::alloc::Scope scope;
  std::int64_t frames = 0;
  for (auto _ : state) {
    Score::health = 6;
    h.step();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      engine::alloc::available() ? static_cast<double>(scope.allocations()) / static_cast<double>(frames) : -1;
}
BENCHMARK(BM_MinesAfloatFrame)->Iterations(20000);

}  // namespace
BENCHMARK_MAIN();

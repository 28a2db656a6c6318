// The high-score screen: starting it in a fresh world (the 600 settings of the two tables read,
// the board of ten rows and the 39 keys built), filing one entry into both full tables (insertion
// and the save of all 600 settings to disk), and a steady frame with the keyboard open and a
// finger on a key. A steady frame allocates nothing.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/alloc_counter.h"
#include "game/battle/gen.h"
#include "game/scores/high_scores.h"
#include "game/scores/names.h"
#include "game/shell/secured_store.h"
#include "tests/support/harness.h"

namespace {

HighScores& screen(engine::testing::Harness& h) { return *h.world().find(scores::names::HighScores)->get<HighScores>(); }

void BM_HighScoresSceneStart(benchmark::State& state) {
  for (auto _ : state) {
    engine::testing::Harness h;
    Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
    h.load(scores::names::HighScores);
    h.step();
    benchmark::DoNotOptimize(h.world().object_count());
  }
}
BENCHMARK(BM_HighScoresSceneStart)->Unit(benchmark::kMillisecond);

void BM_AddHighScore(benchmark::State& state) {
  engine::testing::Harness h;
  Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
  h.load(scores::names::HighScores);
  h.step();
  HighScores& hs = screen(h);
  Highscores_struct p;
  p.UserName = "BENCH";
  int score = 1000;
  for (auto _ : state) {
    p.SetScore(++score, 3);
    hs.AddHighScore(p);
  }
}
BENCHMARK(BM_AddHighScore)->Unit(benchmark::kMicrosecond);

void BM_HighScoresSteadyFrame(benchmark::State& state) {
  Gen::Reset();
  engine::testing::Harness h;
  Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
  Vaultrix::SetInt("CurrentScore", 500);
  h.load(scores::names::HighScores);
  h.step_seconds(1.5f);
  HighScores& hs = screen(h);
  glm::vec3 top = h.world().find("Key a")->transform().transform_point({0, 0.045f, 0});
  h.touch_begin(0, glm::vec2(hs.Camera3d->world_to_screen(top)));
  h.step(30);
  engine::alloc::Scope scope;
  std::int64_t frames = 0;
  for (auto _ : state) {
    h.step();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      engine::alloc::available() ? static_cast<double>(scope.allocations()) / static_cast<double>(frames) : -1;
}
BENCHMARK(BM_HighScoresSteadyFrame);

}  // namespace

BENCHMARK_MAIN();

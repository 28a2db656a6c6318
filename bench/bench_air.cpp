// The air war: a Mayhem frame with two attack aircraft lapping their paths, a supply aircraft
// crossing, a held sky touch keeping all twelve bullets in flight with their flak bursts (logic and
// physics, allocations per frame), and the cost of sampling a flight path by length.
#include <benchmark/benchmark.h>

#include <array>

#include "engine/core/alloc_counter.h"
#include "engine/math/spline.h"
#include "game/air/p51.h"
#include "game/air/zero.h"
#include "game/battle/canon.h"
#include "game/battle/game.h"
#include "game/battle/gen.h"
#include "game/battle/score.h"
#include "game/shell/secured_store.h"
#include "tests/support/harness.h"

namespace {

void BM_AirBusyFrame(benchmark::State& state) {
  engine::testing::Harness h;
  Vaultrix::SetSecretKey("BenchSecret0123456789a");
  Gen::Reset();
  Gen::GenStart();
  h.load("gamesceneMayhem");
  h.step();
  Game& game = *h.world().find("Game")->get<Game>();
  game.nexttime = 1e9f;  // the fleet's own cost is bench_fleet's
  game.airdroptime = 1e9f;
  Game::NextPlaneTime = 1e9f;
  std::array<Zero*, 2> zeros{};
  for (auto& z : zeros) {
    z = h.world().create("zero")->get<Zero>();
    ++Game::numplanesinplay;
  }
  P51* p51 = h.world().create("P51")->get<P51>();
  Canon* canon = h.world().find("Canon")->get<Canon>();
  canon->firerate = 0.1f;  // 13 shots in a bullet's 1.3 s: all twelve of the pool in the air
  h.step();
  // The aircraft take every hit and fly on; the supply aircraft keeps crossing.
  for (Zero* z : zeros) z->health = 1 << 30;
  p51->Dropped = true;
  h.touch_begin(1, {520, 640});
  auto frame = [&] {
    Score::health = 6;
    Score::convoy = 0;
    if (p51->dist > 0.9f) p51->dist = 0.05f;
    h.step();
  };
  for (int i = 0; i < 60 * 30; ++i) frame();  // drops, bursts and sounds have all been seen
  engine::alloc::Scope scope;
  std::int64_t frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      engine::alloc::available() ? static_cast<double>(scope.allocations()) / static_cast<double>(frames) : -1;
  int flying = 0;
  for (auto& o : h.world().objects())
    if (o->name() == "Bullet" && o->active_self()) ++flying;
  state.counters["bullets_in_flight"] = flying;
  state.counters["aircraft"] = Game::numplanesinplay;
}
BENCHMARK(BM_AirBusyFrame)->Iterations(20000);

void BM_PathSample(benchmark::State& state) {
  const std::array<glm::vec3, 6> controls{{{-110, 40, 200}, {-40, 60, 190}, {40, 62, 195}, {110, 40, 205},
                                           {40, 25, 215}, {-40, 26, 215}}};
  engine::math::SmoothPath path(controls, 50, true);
  float t = 0;
  glm::vec3 sum{0};
  for (auto _ : state) {
    sum += path.point_at(t);
    t += 0.000731f;
    if (t > 1) t -= 1;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_PathSample);

}  // namespace

BENCHMARK_MAIN();

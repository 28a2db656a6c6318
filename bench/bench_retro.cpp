// A busy Retro frame: six ships and two Medusas crossing, twenty charges falling, four torpedoes
// climbing and explosions showing, kept that way frame after frame. Measured three ways: the
// game logic and physics of a headless frame, building the 2D draw list of that frame, and the
// whole frame drawn at 1024 × 768 under llvmpipe (SDL's offscreen driver). Each reports the
// allocations per frame (0 is the target: everything is pooled) and the 2D pass's sprites,
// batches and draw calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/null/null_audio.h"
#include "engine/core/alloc_counter.h"
#include "engine/physics/physics_world.h"
#include "engine/render/null/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/ui_system.h"
#include "game/battle/gen.h"
#include "game/battle/score.h"
#include "game/retro/names.h"
#include "game/retro/retro_fleet.h"
#include "game/retro/retro_game.h"
#include "game/retro/retro_weapons.h"
#include "game/shell/secured_store.h"
#include "tests/support/offscreen.h"

namespace {

using Kind = retro_tables::ShipTypes;

// Tops the field up to the busy picture before each frame: what leaves or sinks comes back, every
// idle charge falls again from a ship's height, every armed tube fires, and an explosion of each
// kind goes off every few frames.
class Busy {
 public:
  explicit Busy(engine::World& w) : w_(w) {}

  void top_up() {
    RetroGame* g = RetroGame::instance.get();
    if (g == nullptr) return;
    Score::health = 6;
    g->nexttime = 1e9f;  // the bench keeps its own counts
    RetroShipsPool& pool = *g->ShipPoolObject.get();
    for (int k = 0; k < 6; ++k) {
      auto& b = pool.pool_of(k)[0];
      if (b && b->state == RetroBoat::State::IDLE) launch(pool, static_cast<Kind>(k), 126.0f + 20.0f * static_cast<float>(k));
    }
    for (int m = 0; m < 2; ++m) {
      auto& b = pool.pool_of(6 + m)[0];
      if (b && b->state == RetroBoat::State::IDLE) launch(pool, static_cast<Kind>(6 + m), -100.0f + 80.0f * static_cast<float>(m));
    }
    for (std::size_t i = 0; i < RetroChargePool::ChargePool.size(); ++i) {
      RetroDepthCharge* c = RetroChargePool::ChargePool[i].get();
      if (c != nullptr && c->state == RetroDepthCharge::State::IDLE)
        c->Fire({-480.0f + 50.0f * static_cast<float>(i), 120, 0});
    }
    g->OnFireTorp();
    if (++frame_ % 8 == 0)
      if (RetroEffects* fx = g->Torpedoes[0]->RetroEffectsObject.get())
        for (int t = 0; t < 3; ++t)
          fx->Fire(static_cast<RetroEffects::EffectTypes>(t), {-300.0f + 300.0f * static_cast<float>(t), 0, 0});
  }

 private:
  void launch(RetroShipsPool& pool, Kind k, float y) {
    bool left = (frame_ + static_cast<int>(k)) % 2 == 0;
    pool.Launch(k, y, left);
  }
  engine::World& w_;
  int frame_ = 0;
};

void start_retro(engine::World& w) {
  Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
  Gen::Startup();
  w.load_scene(retro::names::RetroGame);
}

void draw_counters(benchmark::State& state, engine::World& w) {
  engine::ui::DrawListBuilder builder;
  engine::ui::DrawList list;
  builder.build(*w.system<engine::ui::UiSystem>(), engine::renderer(w), list);
  state.counters["sprites"] = list.stats().sprites;
  state.counters["quads"] = list.stats().quads;
  state.counters["batches"] = list.stats().batches;
  state.counters["particles"] = list.stats().particles;
  state.counters["charges"] = [] {
    int n = 0;
    for (auto& c : RetroChargePool::ChargePool) n += c && c->state != RetroDepthCharge::State::IDLE ? 1 : 0;
    return n;
  }();
}

// A headless world like the attract mode's: the test harness's recording of every sound played
// would otherwise be counted as the game's allocations.
engine::testing::HarnessDesc quiet_world() { return {.install_systems = false}; }
void install_quiet_systems(engine::World& w) {
  w.add_system(std::make_unique<engine::ui::UiSystem>(w));
  w.add_system(std::make_unique<engine::AudioSystem>(w, engine::make_null_audio(), false));
  w.add_system(std::make_unique<engine::RenderSystem>(w, engine::make_null_renderer()));
  w.add_system(std::make_unique<engine::PhysicsWorld>(w));
}

void BM_RetroBusyFrameLogic(benchmark::State& state) {
  engine::testing::Harness h(quiet_world());
  install_quiet_systems(h.world());
  start_retro(h.world());
  h.step(3);
  Busy busy(h.world());
  for (int i = 0; i < 3000; ++i) {
    busy.top_up();
    h.step();
  }
  std::size_t logged = h.log_lines().size();
  engine::alloc::Scope scope;
  std::int64_t frames = 0;
  for (auto _ : state) {
    busy.top_up();
    h.step();
    ++frames;
  }
  // Read before the counters' map makes its entries, which allocates.
  double allocs = static_cast<double>(scope.allocations());
  state.counters["allocs_per_frame"] = engine::alloc::available() ? allocs / static_cast<double>(frames) : -1;
  // Log lines cost an allocation or two each: a torpedo flying through a mine explosion's sparks
  // logs one.
  state.counters["log_lines_per_frame"] =
      static_cast<double>(h.log_lines().size() - logged) / static_cast<double>(frames);
  draw_counters(state, h.world());
}

void BM_RetroDrawList(benchmark::State& state) {
  engine::testing::Harness h(quiet_world());
  install_quiet_systems(h.world());
  start_retro(h.world());
  h.step(3);
  Busy busy(h.world());
  for (int i = 0; i < 3000; ++i) {
    busy.top_up();
    h.step();
  }
  auto& ui = *h.world().system<engine::ui::UiSystem>();
  engine::RenderSystem* render = engine::renderer(h.world());
  engine::ui::DrawListBuilder builder;
  engine::ui::DrawList list;
  builder.build(ui, render, list);  // the buffers reach their size
  engine::alloc::Scope scope;
  std::int64_t builds = 0;
  for (auto _ : state) {
    builder.build(ui, render, list);
    benchmark::DoNotOptimize(list.vertices().data());
    ++builds;
  }
  double allocs = static_cast<double>(scope.allocations());
  state.counters["allocs_per_build"] = engine::alloc::available() ? allocs / static_cast<double>(builds) : -1;
  draw_counters(state, h.world());
}

void BM_RetroRenderFrame(benchmark::State& state) {
  engine::testing::Offscreen o;
  if (!o.unavailable().empty()) {
    state.SkipWithError(("no offscreen GL: " + o.unavailable()).c_str());
    return;
  }
  o.render().set_finish_frames(true);
  start_retro(o.world());
  o.step(3);
  Busy busy(o.world());
  for (int i = 0; i < 3000; ++i) {
    busy.top_up();
    o.step();
  }
  std::vector<double> ms;
  ms.reserve(4096);
  engine::alloc::Scope scope;
  std::int64_t frames = 0;
  for (auto _ : state) {
    busy.top_up();
    o.render().stats() = {};
    auto t0 = std::chrono::steady_clock::now();
    o.step();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    ++frames;
  }
  double allocs = static_cast<double>(scope.allocations());
  state.counters["allocs_per_frame"] = engine::alloc::available() ? allocs / static_cast<double>(frames) : -1;
  double sum = 0;
  for (double m : ms) sum += m;
  std::sort(ms.begin(), ms.end());
  state.counters["mean_ms"] = sum / static_cast<double>(ms.size());
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, static_cast<std::size_t>(static_cast<double>(ms.size()) * 0.99))];
  state.counters["draw_calls"] = o.render().stats().draw_calls;
  draw_counters(state, o.world());
}

BENCHMARK(BM_RetroBusyFrameLogic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RetroDrawList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RetroRenderFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

BENCHMARK_MAIN();

// Frame time of a rendered scene at 1024 × 768 under Mesa's llvmpipe (SDL's offscreen driver):
// the whole frame — input, game update, particles, drawing, finishing the picture — with its
// mean and 99th percentile. "Busy" crowds every lane with a burning ship and keeps explosions
// going, as the busiest battles do. "MayhemBattle" is the real thing: the Mayhem battle with
// its sky, sea and HUD, played by the autopilot for three minutes of game time at its top level
// before the frames are timed; its argument 1 runs it in low quality, as --low-quality does, but
// at full resolution. "MayhemBattleScaled" draws the 3D scene at a share of the resolution (in
// hundredths), or with 0 at the share dynamic resolution chooses for 60 frames a second.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/render/particle_system.h"
#include "game/air/dressing.h"
#include "game/battle/autopilot.h"
#include "game/battle/game.h"
#include "game/battle/gen.h"
#include "game/battle/score.h"
#include "game/shell/secured_store.h"
#include "tests/support/offscreen.h"

namespace {

void add_explosions(engine::World& w, int n) {
  for (int i = 0; i < n; ++i) {
    engine::Object& e = w.create_object("ShipExplosion");
    e.transform().set_position({-30.0f + 12.0f * static_cast<float>(i), 2, 45.0f + 20.0f * static_cast<float>(i)});
    e.add<engine::ParticleSystem>(engine::ParticleSystemDesc{.max_particles = 150,
                                                             .emission_rate = 120,
                                                             .lifetime_min = 0.6f,
                                                             .lifetime_max = 1.2f,
                                                             .speed_min = 4,
                                                             .speed_max = 9,
                                                             .min_size = 1,
                                                             .max_size = 2.5f,
                                                             .start_color = {1, 0.6f, 0.2f, 1},
                                                             .start_color_alt = {1, 0.9f, 0.5f, 1},
                                                             .shape = engine::ParticleShape::Sphere,
                                                             .gravity = 6,
                                                             .size_end = 2,
                                                             .blend = engine::Blend::Additive});
  }
}

// What the boot scene does for a battle started on its own: the store's key and Gen's frames.
class BootStandIn final : public engine::Behaviour {
 public:
  void update() override { Gen::PerFrame(); }
};

// The CPU the whole process has used, rasteriser threads included, in milliseconds: on a loaded
// machine a frame's wall time stretches with the waiting, its CPU much less.
double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void report(benchmark::State& state, std::vector<double>& ms, const engine::RenderStats& st, double cpu_ms) {
  if (ms.empty()) return;
  state.counters["cpu_ms"] = cpu_ms / static_cast<double>(ms.size());
  double sum = 0;
  for (double m : ms) sum += m;
  std::sort(ms.begin(), ms.end());
  std::size_t p99 = std::min(ms.size() - 1, static_cast<std::size_t>(static_cast<double>(ms.size()) * 0.99));
  state.counters["mean_ms"] = sum / static_cast<double>(ms.size());
  state.counters["p99_ms"] = ms[p99];
  state.counters["max_ms"] = ms.back();
  state.counters["draws"] = st.draw_calls;
  state.counters["triangles"] = st.triangles;
  state.counters["particles"] = st.particles;
  state.counters["widgets"] = st.widgets;
  state.counters["programs"] = st.programs;
}

void run(benchmark::State& state, bool busy) {
  engine::testing::Offscreen o;
  if (!o.unavailable().empty()) {
    state.SkipWithError(("no offscreen GL: " + o.unavailable()).c_str());
    return;
  }
  o.render().set_finish_frames(true);
  o.world().load_scene("renderdemo");
  o.step();
  if (busy) {
    // Twelve lanes, a ship in each, alternately near the left and the right.
    for (int lane = 0; lane < 12; ++lane) {
      float z = 35.0f + 18.0f * static_cast<float>(lane);
      o.world().create("demo_ship", {lane % 2 == 0 ? -25.0f + static_cast<float>(lane) : 20.0f - static_cast<float>(lane), 0.6f, z});
    }
    add_explosions(o.world(), 6);
  }
  o.step(120);  // particles reach their steady count

  std::vector<double> ms;
  ms.reserve(4096);
  double cpu0 = process_cpu_ms();
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    o.step();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  report(state, ms, o.render().stats(), process_cpu_ms() - cpu0);
}

// Until torpedoes strike (they need the physics), nothing is sunk and the level never rises, so
// the battle is put at its top level, where the most ships and aircraft come, and the escaped
// count and the hull are kept from ending it.
void keep_battle_going() {
  Game::current_level = 14;
  Game::last_level = 14;
  if (Score::convoy >= 3) Score::convoy = 0;
  Score::health = Score::maxhealth;
}

// `scale`: the share of the screen's resolution the 3D scene is drawn at; 0: chosen each frame
// by dynamic resolution for 60 frames a second.
void mayhem_battle(benchmark::State& state, bool low_quality, float scale) {
  engine::testing::Offscreen o;
  if (!o.unavailable().empty()) {
    state.SkipWithError(("no offscreen GL: " + o.unavailable()).c_str());
    return;
  }
  engine::World& w = o.world();
  o.render().set_finish_frames(true);
  air::set_low_quality_for_run(low_quality);
  Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
  Gen::Startup();
  engine::Object& boot = w.create_object("BootStandIn");
  boot.set_survives_load(true);
  boot.add<BootStandIn>();
  engine::Object& pilot = w.create_object("Autopilot");
  pilot.set_survives_load(true);
  pilot.add<Autopilot>();
  w.load_scene("gamesceneMayhem");
  o.step(2);
  // It leads its shots from where the torpedoes leave: the aiming arrow.
  if (engine::Object* arrow = w.find("arrow")) pilot.transform().set_position(arrow->transform().position());
  // Three minutes of play in frames of 1/20 s, not drawn, to get there sooner; then two seconds
  // drawn, so that every texture and program is made before the timing starts.
  o.render().set_drawing(false);
  for (int i = 0; i < 3 * 60 * 20; ++i) {
    keep_battle_going();
    o.platform().poll(w);
    w.frame(1.0f / 20.0f);
  }
  o.render().set_drawing(true);
  // After the battle's start, where low quality asks for dynamic resolution.
  if (scale > 0) o.render().set_scene_scale(scale);
  else o.render().set_dynamic_resolution();
  for (int i = 0; i < 120; ++i) {
    keep_battle_going();
    o.step();
  }
  if (w.scene_name() != "gamesceneMayhem") {
    state.SkipWithError(("the battle ended before the timing, in " + w.scene_name()).c_str());
    return;
  }
  std::vector<double> ms;
  ms.reserve(4096);
  double cpu0 = process_cpu_ms(), scales = 0;
  for (auto _ : state) {
    keep_battle_going();
    auto t0 = std::chrono::steady_clock::now();
    o.step();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    scales += o.render().stats().scene_scale;
  }
  report(state, ms, o.render().stats(), process_cpu_ms() - cpu0);
  state.counters["scale"] = ms.empty() ? 0 : scales / static_cast<double>(ms.size());
  state.counters["ships"] = Game::numshipsinplay + Game::numfriendlyinplay;
  state.counters["planes"] = Game::numplanesinplay;
}

void BM_RenderMayhemBattle(benchmark::State& state) { mayhem_battle(state, state.range(0) == 1, 1.0f); }
// At a fixed share of the resolution (in hundredths), or 0 for dynamic resolution.
void BM_RenderMayhemBattleScaled(benchmark::State& state) {
  mayhem_battle(state, state.range(0) == 1, static_cast<float>(state.range(1)) / 100.0f);
}

void BM_RenderDemoFrame(benchmark::State& state) { run(state, false); }
void BM_RenderBusyFrame(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_RenderDemoFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_RenderBusyFrame)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(BM_RenderMayhemBattle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1200);
BENCHMARK(BM_RenderMayhemBattleScaled)
    ->Args({0, 75})
    ->Args({0, 50})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1200);

}  // namespace

BENCHMARK_MAIN();

// The surface fleet: a frame of a battle with vessels crossing their lanes and a submarine bobbing
// (a steady frame allocates nothing), and a frame of a busy Mayhem battle played by the autopilot,
// with vessels firing charges, shells, missiles and torpedoes.
#include <benchmark/benchmark.h>

#include "engine/core/alloc_counter.h"
#include "engine/math/rotation.h"
#include "game/battle/autopilot.h"
#include "game/battle/game.h"
#include "game/battle/gen.h"
#include "game/battle/score.h"
#include "game/fleet/vessel.h"
#include "game/shell/secured_store.h"
#include "tests/support/harness.h"

namespace {

void start_battle(engine::testing::Harness& h, const char* scene) {
  Vaultrix::SetSecretKey("BenchSecret0123456789a");
  Gen::Reset();
  Gen::GenStart();
  h.load(scene);
  h.step();
}

void BM_FleetCrossingFrame(benchmark::State& state) {
  engine::testing::Harness h;
  start_battle(h, "gamesceneMayhem");
  h.world().find("Game")->get<Game>()->nexttime = 1e9f;
  // Vessels so far out to the side that they never reach the firing band, and a submarine held down.
  const ShipTypes kinds[] = {ShipTypes::DESTROYER, ShipTypes::DESTROYER2, ShipTypes::CARGO, ShipTypes::FRIGATE};
  for (int i = 0; i < 4; ++i) {
    engine::Ref<engine::Object> o =
        h.world().create(fleet::template_of(kinds[i]), {-1e5f - 100.0f * i, 0, 100.0f + 20 * i},
                         engine::math::look_rotation({0, 0, -1}));
    o->send("SetRoot", o);
    o->send("SetXrange", 1e6f);
    o->send("SetLane", i);
  }
  engine::Ref<engine::Object> sub = h.world().create("ship_SubU212", {0, 0, 190});
  sub->send("SetRoot", sub);
  sub->send("SetXrange", 40.0f);
  h.step(2);
  // Horns are plays, which the recording audio backend files away; keep them out of the count.
  for (auto& o : h.world().objects())
    if (auto* v = o->get<Vessel>()) v->horntime = 1e9f;
  sub->get<Vessel>()->ship_speed = 0;
  sub->get<Vessel>()->sinpos = -1.5707963f;
  h.step(60 * 10);  // past the level banner's flight
  engine::alloc::Scope scope;
  std::int64_t frames = 0;
  for (auto _ : state) {
    h.step();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      engine::alloc::available() ? static_cast<double>(scope.allocations()) / static_cast<double>(frames) : -1;
}
BENCHMARK(BM_FleetCrossingFrame)->Iterations(200000);  // under an hour of game time: none reaches the band

void BM_BusyMayhemFrame(benchmark::State& state) {
  engine::testing::Harness h;
  start_battle(h, "gamesceneMayhem");
  engine::Object& pilot = h.world().create_object("Autopilot");
  pilot.transform().set_position({0, -0.6f, 36});
  pilot.add<Autopilot>();
  Game::current_level = Game::last_level = 5;
  for (int i = 0; i < 60 * 30; ++i) {
    Score::health = 6;
    Score::convoy = 0;
    h.step();
  }
  for (auto _ : state) {
    Score::health = 6;
    Score::convoy = 0;
    h.step();
  }
}
BENCHMARK(BM_BusyMayhemFrame);

}  // namespace

BENCHMARK_MAIN();

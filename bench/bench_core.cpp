// One frame with 1,000 behaviours, and named message sends.
#include <benchmark/benchmark.h>

#include "engine/core/alloc_counter.h"
#include "engine/core/world.h"
#include "tests/support/harness.h"

namespace {

class Drifter final : public engine::Behaviour {
 public:
  Drifter() {
    // Registered in the constructor, so the object can take the message as soon as the behaviour
    // is added.
    receive("SetSpeed", [this](float s) { speed = s; });
  }
  void update() override {
    glm::vec3 p = transform().position();
    p.x += speed * delta_time();
    // Wraps round, so positions stay bounded however many frames the benchmark runs.
    if (p.x > 100) p.x = -100;
    transform().set_position(p);
  }
  float speed = 1;
};

void BM_FrameWith1000Behaviours(benchmark::State& state) {
  engine::testing::Harness h{{.catalogue = std::make_shared<engine::Catalogue>(), .install_systems = false}};
  for (int i = 0; i < 1000; ++i) h.world().create_object("d").add<Drifter>().speed = static_cast<float>(i % 7);
  // Ten frames run before the count starts, which keeps first-frame allocations out of the figure.
  h.step(10);
  engine::alloc::Scope scope;
  std::int64_t frames = 0;
  for (auto _ : state) {
    h.world().frame(1.0f / 60.0f);
    ++frames;
  }
  // A mean over the timed frames; -1 marks a build that cannot count, as distinct from a true 0.
  state.counters["allocs_per_frame"] =
      engine::alloc::available() ? static_cast<double>(scope.allocations()) / static_cast<double>(frames) : -1;
}
BENCHMARK(BM_FrameWith1000Behaviours);

void BM_SendMessage(benchmark::State& state) {
  engine::testing::Harness h{{.catalogue = std::make_shared<engine::Catalogue>(), .install_systems = false}};
  engine::Object& o = h.world().create_object("d");
  o.add<Drifter>();
  float s = 0;
  for (auto _ : state) {
    // s is a float, the type the receiver takes, and changes on each pass.
    o.send("SetSpeed", s);
    s += 1;
  }
}
BENCHMARK(BM_SendMessage);

void BM_SendMessageNoReceiver(benchmark::State& state) {
  engine::testing::Harness h{{.catalogue = std::make_shared<engine::Catalogue>(), .install_systems = false}};
  engine::Object& o = h.world().create_object("d");
  o.add<Drifter>();
  // Drifter registers no "Nobody", so this times a send that finds no receiver.
  for (auto _ : state) o.send("Nobody", 1);
}
BENCHMARK(BM_SendMessageNoReceiver);

}  // namespace

BENCHMARK_MAIN();

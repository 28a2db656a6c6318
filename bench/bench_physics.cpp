// One fixed step of a busy battle: 3 ships moved by code, 40 projectiles in flight that relaunch
// when they hit a ship or fall into the sea, and a pool of 60 effect bodies bouncing on the sea
// surface, one of which is handed out again every step.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/alloc_counter.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "tests/support/harness.h"

namespace {

using engine::Object;

constexpr int k_ship_layer = 0;
constexpr int k_sea_layer = 4;
constexpr int k_shot_layer = 10;
constexpr int k_effect_layer = 15;

class ShipMover final : public engine::Behaviour {
 public:
  explicit ShipMover(float speed) : speed_(speed) {}
  void fixed_update() override {
    glm::vec3 p = transform().position();
    p.x += speed_ * engine::Clock::k_fixed_step;
    if (std::abs(p.x) > 40) speed_ = -speed_;
    transform().set_position(p);
  }

 private:
  float speed_;
};

class Shot final : public engine::Behaviour {
 public:
  explicit Shot(std::vector<Object*>* ships) : ships_(ships) {}
  void start() override { relaunch(); }
  void fixed_update() override {
    if (transform().position().y < -2) relaunch();
  }
  void on_contact(const engine::Contact&) override { relaunch(); }

 private:
  void relaunch() {
    engine::Random& r = world().random();
    glm::vec3 from{r.range(-3.0f, 3.0f), 6, 20};
    Object* ship = (*ships_)[static_cast<std::size_t>(r.range(0, static_cast<int>(ships_->size())))];
    glm::vec3 flat = ship->transform().position() - from;
    float h = flat.y;
    flat.y = 0;
    float d = glm::length(flat);
    float a = glm::radians(r.range(15.0f, 35.0f));
    float g = 9.81f;
    float speed = std::sqrt(g * d * d / (2 * std::cos(a) * std::cos(a) * std::max(d * std::tan(a) - h, 0.1f)));
    transform().set_position(from);
    auto* body = object().get<engine::Body>();
    body->set_angular_velocity({0, 0, 0});
    body->set_velocity(speed * (std::cos(a) * flat / d + glm::vec3(0, std::sin(a), 0)));
  }
  std::vector<Object*>* ships_;
};

// The effect pool: hands out its oldest body again every step, somewhere over the water.
class EffectPool final : public engine::Behaviour {
 public:
  explicit EffectPool(std::vector<Object*>* items) : items_(items) {}
  void fixed_update() override {
    engine::Random& r = world().random();
    Object* o = (*items_)[next_];
    next_ = (next_ + 1) % items_->size();
    o->set_active(false);
    o->transform().set_position({r.range(-40.0f, 40.0f), r.range(1.0f, 4.0f), r.range(60.0f, 180.0f)});
    o->set_active(true);
    o->get<engine::Body>()->set_velocity({r.range(-3.0f, 3.0f), r.range(2.0f, 6.0f), r.range(-3.0f, 3.0f)});
  }

 private:
  std::vector<Object*>* items_;
  std::size_t next_ = 0;
};

struct Battle {
  engine::testing::Harness h{engine::testing::HarnessDesc{.frame_seconds = engine::Clock::k_fixed_step,
                                                          .catalogue = std::make_shared<engine::Catalogue>()}};
  std::vector<Object*> ships, effects;

  explicit Battle(bool churn) {
    engine::World& w = h.world();
    engine::PhysicsWorld& physics = engine::physics(w);
    physics.set_layer_collision(k_shot_layer, k_sea_layer, false);
    physics.set_layer_collision(k_shot_layer, k_shot_layer, false);
    physics.set_layer_collision(k_shot_layer, k_effect_layer, false);
    physics.set_layer_collision(k_ship_layer, k_sea_layer, false);

    Object& sea = w.create_object("sea");
    sea.set_layer(k_sea_layer);
    sea.add<engine::PlaneCollider>();

    for (int i = 0; i < 3; ++i) {
      Object& ship = w.create_object("ship");
      ship.transform().set_position({-30.0f + 30.0f * static_cast<float>(i), 0.5f, 80.0f + 40.0f * static_cast<float>(i)});
      ship.add<engine::Body>(engine::BodyDesc{.is_kinematic = true});
      ship.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = {12, 3, 3}});
      ship.add<ShipMover>(4.0f + static_cast<float>(i));
      ships.push_back(&ship);
    }
    for (int i = 0; i < 40; ++i) {
      Object& shot = w.create_object("depthcharge");
      shot.set_layer(k_shot_layer);
      shot.add<engine::Body>(engine::BodyDesc{.mass = 2});
      shot.add<engine::CapsuleCollider>(engine::CapsuleColliderDesc{.radius = 0.3f, .height = 1.2f});
      shot.add<Shot>(&ships);
    }
    Object& pool = w.create_object("PoolManager");
    for (int i = 0; i < 60; ++i) {
      Object& fx = w.create_object("ShipExplosion", &pool);
      fx.set_layer(k_effect_layer);
      fx.transform().set_position({static_cast<float>(i % 10) * 8.0f - 40.0f, 2, 60.0f + 12.0f * static_cast<float>(i / 10)});
      fx.add<engine::Body>(engine::BodyDesc{.mass = 0.5f});
      fx.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = {0.6f, 0.6f, 0.6f}});
      effects.push_back(&fx);
    }
    if (churn) pool.add<EffectPool>(&effects);
    // Long enough for every pair, pool and array in Bullet to have reached its working size.
    h.step(1500);
  }
};

void run(benchmark::State& state, bool churn) {
  Battle battle(churn);
  engine::World& w = battle.h.world();
  engine::PhysicsWorld& physics = engine::physics(w);
  std::uint64_t steps_before = physics.stats().steps;
  engine::alloc::Scope scope;
  double pairs = 0, touching = 0;
  for (auto _ : state) {
    w.frame(engine::Clock::k_fixed_step);
    auto s = physics.stats();
    pairs += s.pairs;
    touching += s.touching;
  }
  auto steps = static_cast<double>(physics.stats().steps - steps_before);
  state.counters["allocs_per_step"] =
      engine::alloc::available() ? static_cast<double>(scope.allocations()) / std::max(steps, 1.0) : -1;
  state.counters["steps_per_iteration"] = steps / static_cast<double>(state.iterations());
  state.counters["pairs"] = pairs / static_cast<double>(state.iterations());
  state.counters["touching"] = touching / static_cast<double>(state.iterations());
  state.counters["simulated"] = physics.stats().simulated;
}

// A frame of exactly one fixed step, behaviours included.
void BM_PhysicsStep(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_PhysicsStep);

// The same with one pooled effect hidden and handed out again every step.
void BM_PhysicsStepWithPoolChurn(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_PhysicsStepWithPoolChurn);

}  // namespace

BENCHMARK_MAIN();

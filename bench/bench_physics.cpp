// One fixed step of a busy battle: 3 ships moved by code, 40 projectiles in flight that relaunch
// when they hit a ship or fall into the sea, and 60 pooled effect bodies: the debris of explosions,
// handed out ten at a time twice a second, thrown up and hidden again two seconds later. Also a
// harder case: the same world with all 60 effect bodies lying at rest on the sea surface. And the
// scale of it: a step with thousands of projectiles in flight, and with hundreds of boxes at rest
// side by side on the sea, touching it and each other.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/alloc_counter.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "tests/support/harness.h"

namespace {

using engine::Object;

constexpr int k_ship_layer = 0;
constexpr int k_sea_layer = 4;
constexpr int k_shot_layer = 10;
constexpr int k_debris_layer = 15;
constexpr float k_dt = engine::Clock::k_fixed_step;

class ShipMover final : public engine::Behaviour {
 public:
  explicit ShipMover(float speed) : speed_(speed) {}
  void fixed_update() override {
    glm::vec3 p = transform().position();
    p.x += speed_ * k_dt;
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
    float speed = std::sqrt(9.81f * d * d / (2 * std::cos(a) * std::cos(a) * std::max(d * std::tan(a) - h, 0.1f)));
    transform().set_position(from);
    auto* body = object().get<engine::Body>();
    body->set_angular_velocity({0, 0, 0});
    body->set_velocity(speed * (std::cos(a) * flat / d + glm::vec3(0, std::sin(a), 0)));
  }
  std::vector<Object*>* ships_;
};

// Hands out the explosions in turn, as the effect pools do: each throws its ten pieces of debris
// up and out, and is hidden again when its time is up.
class DebrisPool final : public engine::Behaviour {
 public:
  explicit DebrisPool(std::vector<Object*>* explosions) : explosions_(explosions) {}
  void fixed_update() override {
    if (++tick_ % 25 != 0) return;  // every half second
    engine::Random& r = world().random();
    Object* gone = (*explosions_)[(next_ + explosions_->size() - 4) % explosions_->size()];
    gone->set_active(false);  // two seconds old
    Object* blast = (*explosions_)[next_];
    next_ = (next_ + 1) % explosions_->size();
    blast->transform().set_position({r.range(-40.0f, 40.0f), 0.5f, r.range(60.0f, 180.0f)});
    blast->set_active(true);
    for (Transform* piece : blast->transform().children()) {
      glm::vec3 out{r.range(-1.0f, 1.0f), r.range(0.5f, 1.0f), r.range(-1.0f, 1.0f)};
      piece->set_local_position(out);
      piece->object().get<engine::Body>()->set_velocity(out * 8.0f);
    }
  }

 private:
  using Transform = engine::Transform;
  std::vector<Object*>* explosions_;
  std::size_t next_ = 0;
  int tick_ = 0;
};

struct Battle {
  engine::testing::Harness h{
      engine::testing::HarnessDesc{.frame_seconds = k_dt, .catalogue = std::make_shared<engine::Catalogue>()}};
  std::vector<Object*> ships, explosions;

  explicit Battle(bool resting) {
    engine::World& w = h.world();
    engine::PhysicsWorld& physics = engine::physics(w);
    physics.set_layer_collision(k_shot_layer, k_sea_layer, false);
    physics.set_layer_collision(k_shot_layer, k_shot_layer, false);
    physics.set_layer_collision(k_shot_layer, k_debris_layer, false);
    physics.set_layer_collision(k_ship_layer, k_sea_layer, false);
    physics.set_layer_collision(k_debris_layer, k_debris_layer, false);
    // Debris sinks through the sea, unless it is to pile up on it.
    physics.set_layer_collision(k_debris_layer, k_sea_layer, resting);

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
    for (int e = 0; e < 6; ++e) {
      Object& blast = w.create_object("ShipExplosion", &pool);
      blast.transform().set_position({-40.0f + 16.0f * static_cast<float>(e), 0.5f, 100});
      for (int i = 0; i < 10; ++i) {
        Object& piece = w.create_object("debris", &blast);
        piece.set_layer(k_debris_layer);
        piece.transform().set_local_position({static_cast<float>(i % 5) - 2.0f, 0.3f, static_cast<float>(i / 5) * 2.0f});
        piece.add<engine::Body>(engine::BodyDesc{.mass = 0.5f});
        piece.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = {0.6f, 0.6f, 0.6f}});
      }
      if (!resting && e >= 4) blast.set_active(false);
      explosions.push_back(&blast);
    }
    if (!resting) pool.add<DebrisPool>(&explosions);
    // Long enough for every pair, pool and array in Bullet to have reached its working size.
    h.step(1500);
  }
};

// Bullet's allocations go through operator new as well, so a zero per step means what it says:
// making a physics world (Bullet's pools and arrays) shows up in the count.
double allocations_to_make_physics() {
  engine::testing::Harness h{
      engine::testing::HarnessDesc{.catalogue = std::make_shared<engine::Catalogue>(), .install_systems = false}};
  engine::alloc::Scope scope;
  engine::physics(h.world());
  return static_cast<double>(scope.allocations());
}

// The timed frames of a world, with the allocations per physics step as a counter; returns the
// physics figures at the end and the steps taken.
std::pair<engine::PhysicsWorld::Stats, double> time_frames(benchmark::State& state, engine::World& w) {
  engine::PhysicsWorld& physics = engine::physics(w);
  std::uint64_t steps_before = physics.stats().steps;
  engine::alloc::Scope scope;
  for (auto _ : state) w.frame(k_dt);
  auto stats = physics.stats();
  auto steps = static_cast<double>(stats.steps - steps_before);
  state.counters["allocs_per_step"] =
      engine::alloc::available() ? static_cast<double>(scope.allocations()) / std::max(steps, 1.0) : -1;
  return {stats, steps};
}

void run(benchmark::State& state, bool resting) {
  state.counters["allocs_making_physics"] = allocations_to_make_physics();
  Battle battle(resting);
  auto [stats, steps] = time_frames(state, battle.h.world());
  state.counters["steps_per_frame"] = steps / static_cast<double>(state.iterations());
  // How busy the world was at the end.
  state.counters["simulated"] = stats.simulated;
  state.counters["pairs"] = stats.pairs;
  state.counters["touching"] = stats.touching;
}

// A frame of exactly one fixed step, the behaviours that move things included.
void BM_PhysicsStep(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_PhysicsStep);

// The same world with the 60 effect bodies at rest on the sea, touching it all the time.
void BM_PhysicsStepRestingPile(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_PhysicsStepRestingPile);

// --- scale: how a fixed step's cost grows with the bodies in play ------------------------------

// Projectiles lobbed over the sea in ballistic arcs, relaunched from the launch line when they
// come down; they meet neither each other nor the sea, as a battle's shots do not.
class Lob final : public engine::Behaviour {
 public:
  void start() override { relaunch(); }
  void fixed_update() override {
    if (transform().position().y < -2) relaunch();
  }

 private:
  void relaunch() {
    engine::Random& r = world().random();
    transform().set_position({r.range(-60.0f, 60.0f), r.range(0.0f, 20.0f), r.range(20.0f, 200.0f)});
    auto* body = object().get<engine::Body>();
    body->set_angular_velocity({0, 0, 0});
    body->set_velocity({r.range(-5.0f, 5.0f), r.range(5.0f, 20.0f), r.range(-30.0f, 30.0f)});
  }
};

struct Scale {
  engine::testing::Harness h{
      engine::testing::HarnessDesc{.frame_seconds = k_dt, .catalogue = std::make_shared<engine::Catalogue>()}};

  Scale(int n, bool resting) {
    engine::World& w = h.world();
    engine::PhysicsWorld& physics = engine::physics(w);
    physics.set_layer_collision(k_shot_layer, k_sea_layer, false);
    physics.set_layer_collision(k_shot_layer, k_shot_layer, false);
    Object& sea = w.create_object("sea");
    sea.set_layer(k_sea_layer);
    sea.add<engine::PlaneCollider>();
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    for (int i = 0; i < n; ++i) {
      Object& o = w.create_object(resting ? "crate" : "shot");
      if (resting) {
        // Side by side on the sea, each touching it and its neighbours.
        o.set_layer(k_debris_layer);
        o.transform().set_position({static_cast<float>(i % side) * 1.0f, 0.5f, static_cast<float>(i / side) * 1.0f});
        o.add<engine::Body>(engine::BodyDesc{.mass = 1});
        o.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = {1, 1, 1}});
      } else {
        o.set_layer(k_shot_layer);
        o.add<engine::Body>(engine::BodyDesc{.mass = 2});
        o.add<engine::CapsuleCollider>(engine::CapsuleColliderDesc{.radius = 0.3f, .height = 1.2f});
        o.add<Lob>();
      }
    }
    h.step(600);  // the pile settles; every pair, pool and list has reached its working size
  }
};

void scale(benchmark::State& state, bool resting) {
  Scale s(static_cast<int>(state.range(0)), resting);
  auto stats = time_frames(state, s.h.world()).first;
  state.counters["pairs"] = stats.pairs;
  state.counters["touching"] = stats.touching;
}

// A frame of one fixed step with n projectiles in flight, their behaviours included.
void BM_ScaleProjectiles(benchmark::State& state) { scale(state, false); }
BENCHMARK(BM_ScaleProjectiles)->Arg(500)->Arg(1000)->Arg(2000)->Arg(3000)->Arg(4000)->Arg(6000)->Arg(8000)
    ->Unit(benchmark::kMillisecond);

// A frame of one fixed step with n boxes lying side by side on the sea, all touching.
void BM_ScaleTouching(benchmark::State& state) { scale(state, true); }
BENCHMARK(BM_ScaleTouching)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Arg(1600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

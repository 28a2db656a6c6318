/*
 * Runs particle effects in a stepped Harness world and checks how many particles live, where they
 * are, how they look and whom they notify. The expected numbers treat sixty steps as one second,
 * so an emission rate of 10 gives about ten particles after step(60). Within a test the checks
 * build on one another: each reads the particles left by the steps and calls before it. Collision
 * results arrive as messages, which a small listening behaviour counts on both the effect and the
 * wall.
 */
#include <gtest/gtest.h>

#include "engine/core/alloc_counter.h"
#include "engine/math/rotation.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "tests/support/harness.h"

using engine::ParticleSystem;
using engine::ParticleSystemDesc;
using engine::testing::Harness;

namespace {

// A lifetime of 100 seconds outlasts every run that uses this desc, so no particle dies of age and
// the count can be compared directly with rate times time.
ParticleSystemDesc long_lived(float rate) {
  return ParticleSystemDesc{.max_particles = 50, .emission_rate = rate, .lifetime_min = 100, .lifetime_max = 100};
}

TEST(ParticleSystem, EmitsAtItsRateUpToItsCapacity) {
  Harness h;
  auto& ps = h.world().create_object("SmokeFX").add<ParticleSystem>(long_lived(10));
  EXPECT_TRUE(ps.is_playing());  // plays when it becomes active
  h.step(60);
  EXPECT_NEAR(ps.particle_count(), 10, 1);
  // The rate works out at 8, so another second adds eight particles to the first ten, giving about
  // 18.
  ps.set_emission_rate(3 * 2 + 2);  // the rate a damaged ship's smoke gets
  h.step(60);
  EXPECT_NEAR(ps.particle_count(), 18, 1);
  // A second at this rate asks for far more than the 32 or so free places, so the count must stop
  // at exactly 50.
  ps.set_emission_rate(1000);
  h.step(60);
  EXPECT_EQ(ps.particle_count(), 50);
  EXPECT_EQ(ps.capacity(), 50);
}

TEST(ParticleSystem, PlayPauseStopAndBurst) {
  Harness h;
  auto desc = long_lived(20);
  desc.play_on_enable = false;
  // A fixed speed above zero makes every particle move, so the position checks below can tell a
  // frozen effect from a running one.
  desc.speed_min = desc.speed_max = 1;
  auto& ps = h.world().create_object("FireFX").add<ParticleSystem>(desc);
  h.step(30);
  EXPECT_EQ(ps.particle_count(), 0);  // not playing
  ps.emit(5);                          // a burst works while stopped
  EXPECT_EQ(ps.particle_count(), 5);
  EXPECT_FALSE(ps.is_playing());

  ps.play();
  h.step(30);
  int before = ps.particle_count();
  // Copied by value, because the particle itself moves on once the effect plays again. Index 0
  // keeps naming the same particle, as none dies in this test.
  glm::vec3 where = ps.particles()[0].position;
  ps.pause();  // a frigate's smoke freezes in place
  EXPECT_FALSE(ps.is_playing());
  h.step(30);
  EXPECT_EQ(ps.particle_count(), before);
  EXPECT_EQ(ps.particles()[0].position, where);
  ps.play();  // carries on
  h.step(1);
  EXPECT_NE(ps.particles()[0].position, where);

  ps.stop();
  EXPECT_FALSE(ps.is_playing());
  EXPECT_TRUE(ps.is_alive());  // its particles live out their lives
  int left = ps.particle_count();
  h.step(30);
  // At a rate of 20 these 30 steps would have added about ten particles had emission still been
  // on.
  EXPECT_EQ(ps.particle_count(), left);
  // Passing true also removes the living particles, and at once: no step runs before the count is
  // checked.
  ps.stop(true);
  EXPECT_EQ(ps.particle_count(), 0);
  EXPECT_FALSE(ps.is_alive());
}

TEST(ParticleSystem, OneOffEffectEndsAfterItsDurationAndLastParticle) {
  Harness h;
  auto& ps = h.world().create_object("Flash").add<ParticleSystem>(ParticleSystemDesc{
      .duration = 0.5f, .looping = false, .emission_rate = 20, .lifetime_min = 0.5f, .lifetime_max = 0.5f});
  h.step(30);
  EXPECT_TRUE(ps.is_playing());
  // Now at 0.75 s: emission ended at 0.5 s, but particles born after 0.25 s are still within their
  // half second of life.
  h.step(15);
  EXPECT_FALSE(ps.is_emitting());
  EXPECT_GT(ps.particle_count(), 0);
  // Now at 1.25 s: even a particle born at the very end of emission was gone by about 1.0 s, and
  // playing ends with it.
  h.step(30);
  EXPECT_EQ(ps.particle_count(), 0);
  EXPECT_FALSE(ps.is_playing());
}

TEST(ParticleSystem, SizeColourAndVelocitiesOverLife) {
  Harness h;
  engine::Object& o = h.world().create_object("Wake");
  o.transform().set_rotation(engine::math::euler(0, 90, 0));  // local x points along world -z
  // With a point shape and zero start speed, the only motion comes from the world and local
  // velocities. Equal minimum and maximum values take chance out of the lifetime, size and speed.
  auto& ps = o.add<ParticleSystem>(ParticleSystemDesc{.play_on_enable = false,
                                                      .lifetime_min = 2,
                                                      .lifetime_max = 2,
                                                      .speed_min = 0,
                                                      .speed_max = 0,
                                                      .min_size = 2,
                                                      .max_size = 2,
                                                      .start_color = {1, 0.5f, 0, 1},
                                                      .start_color_alt = {1, 0.5f, 0, 1},
                                                      .shape = engine::ParticleShape::Point,
                                                      .world_velocity = {0, 1, 0},
                                                      .local_velocity = {1, 0, 0},
                                                      .size_start = 1,
                                                      .size_end = 3,
                                                      .color_start = {1, 1, 1, 1},
                                                      .color_end = {1, 1, 1, 0}});
  ps.emit(1);
  h.step(60);  // half its life
  const engine::Particle& p = ps.particles()[0];
  // The start size of 2 times the curve's midpoint between 1 and 3, which is 2, gives 4.
  EXPECT_NEAR(ps.size_of(p), 4.0f, 0.1f);
  EXPECT_NEAR(ps.color_of(p).a, 0.5f, 0.02f);
  // The start green of 0.5 is multiplied by a curve that stays at 1 in green, so only alpha fades.
  EXPECT_NEAR(ps.color_of(p).g, 0.5f, 1e-5f);
  // The local velocity turns with the object while the world velocity does not, which gives about
  // (0, 1, -1).
  glm::vec3 expect = engine::math::euler(0, 90, 0) * glm::vec3(1, 0, 0) + glm::vec3(0, 1, 0);
  EXPECT_NEAR(glm::distance(p.velocity, expect), 0.0f, 1e-4f);
  // After one second the distance covered equals the velocity. One step covers about 0.024 units,
  // so the tolerance allows for roughly two steps.
  EXPECT_NEAR(glm::distance(p.position, expect * 1.0f), 0.0f, 0.05f);
}

TEST(ParticleSystem, FreezesWhileTheGameIsPausedAndClearsWhenHidden) {
  Harness h;
  engine::Object& o = h.world().create_object("Smoke");
  auto& ps = o.add<ParticleSystem>(long_lived(30));
  h.step(30);
  int n = ps.particle_count();
  h.world().clock().set_time_scale(0);
  // The world still steps, but scaled time stands still; at normal speed these steps would have
  // added about 15 particles.
  h.step(30);
  EXPECT_EQ(ps.particle_count(), n);
  h.world().clock().set_time_scale(1);
  // Deactivating clears the particles without waiting for a step, and reactivating starts play
  // again by itself.
  o.set_active(false);
  EXPECT_EQ(ps.particle_count(), 0);
  o.set_active(true);
  EXPECT_TRUE(ps.is_playing());
}

TEST(ParticleSystem, SteadyFramesAllocateNothing) {
  if (!engine::alloc::available()) GTEST_SKIP() << "allocation counter unavailable (sanitizer build)";
  Harness h;
  auto& ps = h.world().create_object("Smoke").add<ParticleSystem>(
      ParticleSystemDesc{.max_particles = 500, .emission_rate = 400, .lifetime_min = 0.5f, .lifetime_max = 1});
  // At 400 a second and lives of 0.5 to 1 s, between 200 and 400 particles are alive, below the
  // cap of 500, with births and deaths in balance.
  h.step(120);  // well into its steady state
  // Opened only after the warm-up, so allocations made while the effect fills up are not counted.
  engine::alloc::Scope scope;
  h.step(60);
  EXPECT_EQ(scope.allocations(), 0u);
  // Shows that the frames measured were really simulating particles.
  EXPECT_GT(ps.particle_count(), 100);
}

}  // namespace

namespace {

// Counts the collision messages sent to its object and keeps the other party from the latest one.
class Heard final : public engine::Behaviour {
 public:
  Heard() {
    receive("OnParticleCollision", [this](engine::Ref<engine::Object> o) {
      ++count;
      other = o;
    });
  }
  int count = 0;
  engine::Ref<engine::Object> other;
};

// A spray of particles at a wall: those that reach it die there and both sides hear of it; a
// wall on a layer the effect does not collide with, or an effect that does not collide, hears
// nothing.
TEST(ParticleSystem, CollidingParticlesDieOnTheColliderAndBothSidesHear) {
  struct Case {
    const char* what;
    bool collide;
    int wall_layer;
    bool heard;
  };
  for (Case c : {Case{"colliding", true, 5, true}, Case{"other layer", true, 6, false}, Case{"not colliding", false, 5, false}}) {
    Harness h;
    engine::Object& wall = h.world().create_object("Wall");
    wall.set_layer(c.wall_layer);
    // With a height of 1 the wall spans y from 4.5 to 5.5, so the 5.6 limit below lies just past
    // its far side.
    wall.transform().set_position({0, 5, 0});
    wall.add<engine::Body>(engine::BodyDesc{.use_gravity = false, .is_kinematic = true});
    wall.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = {20, 1, 20}, .is_trigger = true});
    auto& wall_ears = wall.add<Heard>();
    engine::Object& fx = h.world().create_object("Spray");
    auto& fx_ears = fx.add<Heard>();
    auto& ps = fx.add<ParticleSystem>(ParticleSystemDesc{
        .max_particles = 50, .emission_rate = 30, .lifetime_min = 100, .lifetime_max = 100, .speed_min = 10,
        .speed_max = 10, .shape_angle = 0, .shape_radius = 0, .collide = c.collide,
        .collision_mask = engine::layer_bit(5)});
    // At speed 10 a particle reaches the wall after about 0.45 s, so 1.5 s leaves time for many
    // hits.
    h.step(90);
    EXPECT_EQ(wall_ears.count > 0, c.heard) << c.what;
    EXPECT_EQ(fx_ears.count, wall_ears.count) << c.what;
    if (c.heard) {
      EXPECT_EQ(wall_ears.other.get(), &fx);
      EXPECT_EQ(fx_ears.other.get(), &wall);
      // Past the wall nothing flies on: what is alive is still on its way up.
      for (int i = 0; i < ps.particle_count(); ++i) EXPECT_LT(ps.particles()[i].position.y, 5.6f) << c.what;
    } else {
      // About 45 particles are emitted in 1.5 s, so more than 40 alive means the wall stopped
      // none.
      EXPECT_GT(ps.particle_count(), 40) << c.what;
    }
  }
}

}  // namespace

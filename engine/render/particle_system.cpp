/*
 * Runs a particle effect on the CPU in a pool whose size is fixed at construction. The first
 * count_ entries are the living particles; spawn() appends one and simulate() ages, moves and
 * removes them, then emits new ones. playing_ stays set until a one-off effect's last particle is
 * gone, while emitting_ ends with its duration. Pausing freezes all of this, and disabling the
 * component clears it.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

ParticleSystem::ParticleSystem(const ParticleSystemDesc& d) : desc_(d), rng_(0x2545F4914F6CDD1Dull) {
  particles_.resize(static_cast<std::size_t>(std::max(d.max_particles, 1)));
}

float ParticleSystem::rand01() {
  // xorshift64*: cheap, and the effect's own.
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  std::uint64_t r = rng_ * 2685821657736338717ull;
  // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
  return static_cast<float>(r >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::play() {
  // On a paused effect this only resumes, keeping the clock and the carry. Otherwise emission
  // starts afresh, and particles still alive from an earlier run stay.
  if (paused_) {
    paused_ = false;
    return;
  }
  if (playing_ && emitting_) return;
  playing_ = true;
  emitting_ = true;
  time_ = 0;
  emit_carry_ = 0;
}

void ParticleSystem::pause() {
  if (playing_ || count_ > 0) paused_ = true;
}

void ParticleSystem::stop(bool clear_particles) {
  playing_ = false;
  emitting_ = false;
  paused_ = false;
  if (clear_particles) count_ = 0;
}

void ParticleSystem::emit(int n) {
  for (int i = 0; i < n && count_ < particles_.size(); ++i) spawn();
}

void ParticleSystem::kill(int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= count_) return;
  // Only marks the particle as expired; the next simulate() that isn't paused removes it. Until
  // then count_ and the other particles' indices stay as they are.
  particles_[static_cast<std::size_t>(i)].age = particles_[static_cast<std::size_t>(i)].lifetime;
}

float ParticleSystem::size_of(const Particle& p) const {
  // The share of life used up, from 0 to 1; it blends the start and end sizes.
  float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
  return p.size * (desc_.size_start + (desc_.size_end - desc_.size_start) * t);
}

glm::vec4 ParticleSystem::color_of(const Particle& p) const {
  float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
  return p.color * (desc_.color_start + (desc_.color_end - desc_.color_start) * t);
}

void ParticleSystem::spawn() {
  if (count_ >= particles_.size()) return;
  glm::vec3 pos{0}, dir{0, 1, 0};
  switch (desc_.shape) {
    case ParticleShape::Point:
      break;
    case ParticleShape::Sphere: {
      // An even z with an even angle spreads directions evenly over the sphere. The cube root then
      // fills its volume evenly; without it particles would crowd at the centre.
      float z = rand_range(-1, 1), a = rand_range(0, glm::two_pi<float>());
      float r = std::sqrt(std::max(0.0f, 1 - z * z));
      dir = {r * std::cos(a), z, r * std::sin(a)};
      pos = dir * desc_.shape_radius * std::cbrt(rand01());
      break;
    }
    case ParticleShape::Cone: {
      float a = rand_range(0, glm::two_pi<float>());
      float spread = glm::radians(std::clamp(desc_.shape_angle, 0.0f, 90.0f)) * std::sqrt(rand01());
      dir = {std::sin(spread) * std::cos(a), std::cos(spread), std::sin(spread) * std::sin(a)};
      // The square root spreads the starts evenly over the disc. The angle is the same as the
      // direction's, so particles lean outwards from the axis.
      float rr = desc_.shape_radius * std::sqrt(rand01());
      pos = {rr * std::cos(a), 0, rr * std::sin(a)};
      break;
    }
    case ParticleShape::Box:
      pos = glm::vec3(rand_range(-1, 1), rand_range(-1, 1), rand_range(-1, 1)) * desc_.shape_radius;
      break;
  }
  glm::vec3 random{rand_range(-1, 1) * desc_.random_velocity.x, rand_range(-1, 1) * desc_.random_velocity.y,
                   rand_range(-1, 1) * desc_.random_velocity.z};
  glm::vec3 local_vel = dir * rand_range(desc_.speed_min, desc_.speed_max) + desc_.local_velocity;
  Particle& p = particles_[count_++];
  if (desc_.space == ParticleSpace::World) {
    const Transform& t = transform();
    glm::quat rot = t.rotation();
    p.position = t.transform_point(pos);
    p.velocity = rot * local_vel + desc_.world_velocity + random;
  } else {
    // Particles in local space are stored relative to the object, so velocities given in world
    // axes are turned back by its rotation.
    glm::quat inv = glm::inverse(transform().rotation());
    p.position = pos;
    p.velocity = local_vel + inv * (desc_.world_velocity + random);
  }
  float mix = rand01();
  p.color = desc_.start_color + (desc_.start_color_alt - desc_.start_color) * mix;
  p.size = rand_range(desc_.min_size, desc_.max_size);
  p.age = 0;
  p.lifetime = std::max(rand_range(desc_.lifetime_min, desc_.lifetime_max), 1e-3f);
}

void ParticleSystem::simulate(float dt) {
  if (paused_ || !(dt > 0)) return;
  // The floor at 0 keeps a long step from reversing the motion: drag 2 leaves 0.8 of the velocity
  // after 0.1 s and nothing after 1 s.
  float keep = desc_.drag > 0 ? std::max(0.0f, 1.0f - desc_.drag * dt) : 1.0f;
  for (std::size_t i = 0; i < count_;) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last living particle fills the gap, and i stays put so that it is also updated in this
      // step. The order of particles therefore changes.
      p = particles_[--count_];
      continue;
    }
    p.velocity.y -= desc_.gravity * dt;
    p.velocity *= keep;
    p.position += p.velocity * dt;
    ++i;
  }
  if (playing_ && emitting_) {
    time_ += dt;
    // The fraction is carried over so that low rates still emit: at 10 per second and steps of
    // 0.25 s, 2.5 gives 2 particles, and the 0.5 left makes the next step give 3.
    emit_carry_ += desc_.emission_rate * dt;
    int n = static_cast<int>(emit_carry_);
    emit_carry_ -= static_cast<float>(n);
    emit(n);
    if (!desc_.looping && time_ >= desc_.duration) emitting_ = false;
  }
  // A one-off effect is over once its last particle is gone.
  if (playing_ && !emitting_ && count_ == 0) playing_ = false;
}

void ParticleSystem::on_attach() {
  RenderComponent::on_attach();
  // Setting the lowest bit keeps the state from being zero, from which xorshift would never move.
  if (system_ != nullptr) rng_ = system_->next_particle_seed() | 1;
}

bool ParticleSystem::keep_initial() {
  initial_ = std::make_unique<ParticleSystemDesc>(desc_);
  initial_material_ = material_;
  return true;
}

void ParticleSystem::restore_initial() {
  if (!initial_) return;
  // Clears the living particles first; playback isn't started again here.
  stop(true);
  desc_ = *initial_;
  material_ = initial_material_;
  time_ = 0;
  emit_carry_ = 0;
}

void ParticleSystem::on_enable() {
  RenderComponent::on_enable();
  if (desc_.play_on_enable) play();
}

void ParticleSystem::on_disable() {
  stop(true);
  RenderComponent::on_disable();
}

}  // namespace engine

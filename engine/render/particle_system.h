// A particle effect: smoke, fire, wakes, sparks. It is simulated in every run, headless included,
// in a buffer of fixed capacity made when the component is created, so a running effect never
// allocates. Particles run on game time and so freeze while the game is paused.
#pragma once

#include <cstdint>
#include <memory>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/render_component.h"

namespace engine {

enum class ParticleShape { Point, Sphere, Cone, Box };
enum class ParticleSpace { World, Local };

struct ParticleSystemDesc {
  int max_particles = 100;        // the buffer's capacity; births beyond it are dropped
  float duration = 5;             // seconds of emission per cycle
  bool looping = true;
  bool play_on_enable = true;
  float emission_rate = 10;       // particles per second while emitting
  float lifetime_min = 1, lifetime_max = 1;
  float speed_min = 1, speed_max = 1;   // along the shape's direction
  float min_size = 0.5f, max_size = 0.5f;
  glm::vec4 start_color{1};
  glm::vec4 start_color_alt{1};   // each particle picks a colour between the two
  ParticleShape shape = ParticleShape::Cone;
  float shape_angle = 25;         // cone half-angle, degrees, around the object's up axis
  float shape_radius = 0.1f;      // sphere or cone base radius; half the box size
  // Added at birth: a world-space velocity, one in the object's axes, and a random one whose
  // parts lie in -random_velocity..+random_velocity.
  glm::vec3 world_velocity{0};
  glm::vec3 local_velocity{0};
  glm::vec3 random_velocity{0};
  float gravity = 0;              // units per second² pulling down
  float drag = 0;                 // fraction of the speed lost per second
  float size_start = 1, size_end = 1;    // size multiplier at birth and at death
  glm::vec4 color_start{1}, color_end{1, 1, 1, 0};  // colour multiplier at birth and at death
  ParticleSpace space = ParticleSpace::World;
  Blend blend = Blend::Alpha;
  std::string texture;            // empty: a soft round dot
  int sorting_order = 0;
  // The 2D pass's sorting layer by name (empty: the default layer); layers later in the UI
  // system's list draw on top of earlier ones.
  std::string sorting_layer;
  // Particles that meet a collider on these layers die there, and both the collider's object
  // and the effect's hear "OnParticleCollision" with the other object.
  bool collide = false;
  LayerMask collision_mask = k_all_layers;
};

struct Particle {
  glm::vec3 position{0};  // world space, or the object's space for local effects
  glm::vec3 velocity{0};
  glm::vec4 color{1};     // at birth
  float size = 1;         // at birth
  float age = 0;
  float lifetime = 1;
};

class ParticleSystem final : public RenderComponent<ParticleSystem> {
 public:
  ParticleSystem() : ParticleSystem(ParticleSystemDesc{}) {}
  explicit ParticleSystem(const ParticleSystemDesc& d);

  // Starts emitting (a paused effect carries on where it was).
  void play();
  // Freezes the particles and the emission where they are.
  void pause();
  // Stops emitting; the particles in the air live out their lives unless `clear_particles`.
  void stop(bool clear_particles = false);
  void clear() { count_ = 0; }
  // Births n particles at once, whether the effect plays or not.
  void emit(int n);
  // Ends particle i's life now; it is gone after the next simulation step.
  void kill(int i);

  bool is_playing() const { return playing_ && !paused_; }
  bool is_paused() const { return paused_; }
  bool is_emitting() const { return playing_ && emitting_; }
  // Playing, or particles still in the air.
  bool is_alive() const { return is_playing() || count_ > 0; }
  int particle_count() const { return static_cast<int>(count_); }
  int capacity() const { return static_cast<int>(particles_.size()); }

  float emission_rate() const { return desc_.emission_rate; }
  void set_emission_rate(float r) { desc_.emission_rate = r < 0 ? 0 : r; }
  // The effect's settings. Changes apply to particles born afterwards; the capacity stays.
  ParticleSystemDesc& desc() { return desc_; }
  const ParticleSystemDesc& desc() const { return desc_; }

  // The live particles, then their current size and colour.
  const Particle* particles() const { return particles_.data(); }
  float size_of(const Particle& p) const;
  glm::vec4 color_of(const Particle& p) const;

  // A material of the effect's own, for its render queue; none: the transparent queue.
  const MaterialPtr& shared_material() const { return material_; }
  void set_shared_material(MaterialPtr m) { material_ = std::move(m); }
  int render_queue() const { return material_ ? material_->queue() : Material::k_transparent_queue; }
  const std::string& sorting_layer() const { return desc_.sorting_layer; }
  void set_sorting_layer(std::string name) { desc_.sorting_layer = std::move(name); }

  // Advances the effect; the render system calls it once per frame with the game's frame time.
  void simulate(float dt);

  std::size_t slot = static_cast<std::size_t>(-1);

 private:

 protected:
  void on_attach() override;
  bool keep_initial() override;
  void restore_initial() override;
  void on_enable() override;
  void on_disable() override;

 private:
  void spawn();
  float rand01();
  float rand_range(float a, float b) { return a + (b - a) * rand01(); }

  ParticleSystemDesc desc_;
  MaterialPtr material_;
  std::unique_ptr<ParticleSystemDesc> initial_;
  MaterialPtr initial_material_;
  std::vector<Particle> particles_;
  std::size_t count_ = 0;
  bool playing_ = false;
  bool paused_ = false;
  bool emitting_ = false;
  float time_ = 0;
  float emit_carry_ = 0;
  std::uint64_t rng_;
};

}  // namespace engine

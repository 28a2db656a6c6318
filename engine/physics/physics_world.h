// The physics of a world: gravity, the 32 physics layers and which of them collide, the fixed step,
// contact and trigger events, and ray casts. Physics only moves in fixed steps of game time, so a
// time scale of 0 freezes it.
//
// Events: after each fixed step, a pair that newly touches calls on_contact once on the behaviours of
// both sides; a trigger overlap calls on_trigger_enter when it starts and on_trigger_exit when it
// ends. An object destroyed or deactivated earlier hears nothing more; a pair broken because one side
// left the simulation (deactivated, destroyed, its collider or body removed) ends without an exit,
// and starts afresh with a new enter if both meet again. In a Contact, the normal points from the
// other object towards the one told, and relative_velocity is the told one's velocity less the
// other's as they met.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/core/layers.h"
#include "engine/core/system.h"
#include "engine/math/camera.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"

namespace engine {

class World;


struct RaycastHit {
  Ref<Object> object;  // the collider's own object
  Ref<Collider> collider;
  Ref<Body> body;  // the body the collider belongs to, if any
  glm::vec3 point{0};
  glm::vec3 normal{0};  // the surface normal at the hit, facing the ray
  float distance = 0;
};

namespace detail {
struct PhysicsImpl;

// One event of a step, kept until the step's events are told.
struct PhysicsEvent {
  enum class Kind : std::uint8_t { Contact, TriggerEnter, TriggerExit };
  Kind kind = Kind::Contact;
  Ref<Object> a, b;
  glm::vec3 normal{0};  // from b towards a
  glm::vec3 velocity_a{0}, velocity_b{0};
  std::array<glm::vec3, 4> points{};
  int point_count = 0;
};
}  // namespace detail

class PhysicsWorld final : public System {
 public:
  static constexpr glm::vec3 k_default_gravity{0, -9.81f, 0};
  // Farthest a ray is followed.
  static constexpr float k_max_ray_distance = 1e6f;

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  World& world() const { return world_; }

  const glm::vec3& gravity() const { return gravity_; }
  void set_gravity(const glm::vec3& g);

  // Every layer collides with every layer until content says otherwise.
  void set_layer_collision(int a, int b, bool collide);
  bool layers_collide(int a, int b) const;
  LayerMask layer_collision_mask(int layer) const;  // the layers `layer` collides with

  // The nearest collider the ray meets within max_distance, on a layer in layer_mask.
  std::optional<RaycastHit> raycast(const math::Ray& ray, float max_distance = std::numeric_limits<float>::infinity(),
                                    LayerMask layer_mask = k_all_layers, bool hit_triggers = true);

  // The colliders on a layer in layer_mask whose bounds overlap the box from lo to hi, in no
  // particular order; `out` is cleared first, and keeps its memory between calls.
  void overlap_box(const glm::vec3& lo, const glm::vec3& hi, std::vector<Collider*>& out,
                   LayerMask layer_mask = k_all_layers, bool hit_triggers = true);

  struct Stats {
    int bodies = 0;      // Body components
    int colliders = 0;   // Collider components
    int simulated = 0;   // bodies and stand-alone colliders taking part now
    int pairs = 0;       // pairs whose bounds overlap
    int touching = 0;    // pairs touching after the last step
    std::uint64_t steps = 0;
  };
  Stats stats() const;

  void fixed_step(float dt) override;
  void scene_built() override;

 private:
  friend struct detail::PhysicsImpl;
  void deliver_events();

  World& world_;
  glm::vec3 gravity_ = k_default_gravity;
  std::array<LayerMask, k_layer_count> matrix_;
  std::vector<detail::PhysicsEvent> events_;
  std::unique_ptr<detail::PhysicsImpl> impl_;
};

// The world's physics, installed on first use if engine::install_systems has not done it.
PhysicsWorld& physics(World& world);

}  // namespace engine

// Rigid bodies. An object with a Body moves under gravity, forces and contacts; the colliders on it
// and on its children (those without a body of their own) give it its shape. A kinematic body is
// moved by code alone: it carries its colliders along and pushes the dynamic bodies it meets.
//
// The transform stays the one truth: code that places an object places its body too (velocity is
// kept), and after each fixed step a dynamic body's motion is written back to its transform.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>

#include "engine/core/object.h"

namespace engine {

namespace detail {
struct PhysicsImpl;
struct BodyRec;
}  // namespace detail

// How add_force and add_torque act on a body.
enum class ForceMode : std::uint8_t {
  Force,           // over the next fixed step, through the mass: dv = f * dt / m
  Impulse,         // at once, through the mass: dv = f / m
  VelocityChange,  // at once, whatever the mass: dv = f
  Acceleration,    // over the next fixed step, whatever the mass: dv = f * dt
};

// World axes along which a body may not move, or about which it may not turn. Code can still
// place a frozen body anywhere.
enum class Freeze : std::uint8_t {
  None = 0,
  PositionX = 1 << 0,
  PositionY = 1 << 1,
  PositionZ = 1 << 2,
  RotationX = 1 << 3,
  RotationY = 1 << 4,
  RotationZ = 1 << 5,
  Position = PositionX | PositionY | PositionZ,
  Rotation = RotationX | RotationY | RotationZ,
  All = Position | Rotation,
};
constexpr Freeze operator|(Freeze a, Freeze b) {
  return static_cast<Freeze>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr Freeze operator&(Freeze a, Freeze b) {
  return static_cast<Freeze>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr bool any(Freeze f) { return f != Freeze::None; }

struct BodyDesc {
  float mass = 1;
  bool use_gravity = true;
  bool is_kinematic = false;
  float drag = 0;              // per second: each step divides the velocity by 1 + drag * step
  float angular_drag = 0.05f;  // the same for the spin
  Freeze freeze = Freeze::None;
  // Sweeps fast motion, so a small fast body stops at a thin collider instead of passing it.
  bool continuous = false;
  glm::vec3 velocity{0};
  glm::vec3 angular_velocity{0};  // radians per second about world axes
  // In the object's own axes from its origin, in world units. Unset: the middle of its colliders.
  std::optional<glm::vec3> center_of_mass;
};

class Body final : public Component {
 public:
  explicit Body(const BodyDesc& desc = {});
  ~Body() override;

  float mass() const { return desc_.mass; }
  void set_mass(float m);
  bool use_gravity() const { return desc_.use_gravity; }
  void set_use_gravity(bool g);
  bool is_kinematic() const { return desc_.is_kinematic; }
  void set_kinematic(bool k);
  float drag() const { return desc_.drag; }
  void set_drag(float d);
  float angular_drag() const { return desc_.angular_drag; }
  void set_angular_drag(float d);
  Freeze freeze() const { return desc_.freeze; }
  void set_freeze(Freeze f);
  bool continuous() const { return desc_.continuous; }
  void set_continuous(bool c);

  // In the object's own axes, from its origin.
  glm::vec3 center_of_mass() const;
  void set_center_of_mass(const glm::vec3& local);
  void reset_center_of_mass();  // back to the middle of its colliders
  glm::vec3 world_center_of_mass() const;

  glm::vec3 velocity() const;
  void set_velocity(const glm::vec3& v);
  glm::vec3 angular_velocity() const;
  void set_angular_velocity(const glm::vec3& w);
  // Velocity of a point fixed to the body, in world space.
  glm::vec3 point_velocity(const glm::vec3& world_point) const;

  void add_force(const glm::vec3& f, ForceMode mode = ForceMode::Force);
  void add_relative_force(const glm::vec3& local, ForceMode mode = ForceMode::Force);
  void add_torque(const glm::vec3& t, ForceMode mode = ForceMode::Force);
  void add_relative_torque(const glm::vec3& local, ForceMode mode = ForceMode::Force);
  // Acts at a world point, so it turns the body as well as pushing it.
  void add_force_at_position(const glm::vec3& f, const glm::vec3& world_point, ForceMode mode = ForceMode::Force);
  // A blast at `centre` of `strength`, fading linearly to nothing at `radius` (0: no fading, any
  // distance). It pushes along the line from the centre, lowered by `upwards_modifier`, to the
  // object's position and acts there, so a body whose centre of mass lies elsewhere also turns.
  void add_explosion_force(float strength, const glm::vec3& centre, float radius, float upwards_modifier = 0,
                           ForceMode mode = ForceMode::Force);

  // Taking part in the simulation now: enabled, on an active object that is not being destroyed.
  bool simulated() const;

 protected:
  void on_attach() override;
  void on_detach() override;
  void on_enable() override;
  void on_disable() override;
  bool keep_initial() override;
  void restore_initial() override;

 private:
  friend struct detail::PhysicsImpl;
  BodyDesc desc_;
  BodyDesc initial_;
  detail::PhysicsImpl* impl_ = nullptr;
  detail::BodyRec* rec_ = nullptr;
};

struct ConstantForceDesc {
  glm::vec3 force{0};           // world axes, every fixed step, through the mass
  glm::vec3 relative_force{0};  // the object's axes
  glm::vec3 torque{0};
  glm::vec3 relative_torque{0};
};

// Keeps pushing the Body on the same object every fixed step.
class ConstantForce final : public Component {
 public:
  explicit ConstantForce(const ConstantForceDesc& desc = {}) : desc_(desc) {}
  ~ConstantForce() override;

  const glm::vec3& force() const { return desc_.force; }
  void set_force(const glm::vec3& f) { desc_.force = f; }
  const glm::vec3& relative_force() const { return desc_.relative_force; }
  void set_relative_force(const glm::vec3& f) { desc_.relative_force = f; }
  const glm::vec3& torque() const { return desc_.torque; }
  void set_torque(const glm::vec3& t) { desc_.torque = t; }
  const glm::vec3& relative_torque() const { return desc_.relative_torque; }
  void set_relative_torque(const glm::vec3& t) { desc_.relative_torque = t; }

 protected:
  void on_attach() override;
  void on_detach() override;
  bool keep_initial() override {
    initial_ = desc_;
    return true;
  }
  void restore_initial() override { desc_ = initial_; }

 private:
  friend struct detail::PhysicsImpl;
  ConstantForceDesc desc_;
  ConstantForceDesc initial_;
  detail::PhysicsImpl* impl_ = nullptr;
};

}  // namespace engine

// Colliders: the shapes that touch. A collider on an object with a Body, or on a child of one
// (without a body of its own in between), is part of that body: it moves with it, and the body's
// object is the one that hears about contacts and is reported to others, with its layer and tag.
// A collider with no body is static. Static colliders can be placed by code, but two of them never
// touch each other: give a moving object a body (a kinematic one if code moves it).
//
// Sizes are in the object's own units and scale with its transform; a sphere takes the largest
// axis of the scale, a capsule the largest of its two cross axes for its radius.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/object.h"
#include "engine/math/bounds.h"

namespace engine {

namespace detail {
struct PhysicsImpl;
struct ColliderRec;
}  // namespace detail

class Body;

enum class Axis : std::uint8_t { X, Y, Z };

class Collider : public Component {
 public:
  enum class Kind : std::uint8_t { Box, Sphere, Capsule, Plane };

  ~Collider() override;

  Kind kind() const { return kind_; }
  // A trigger reports overlaps (on_trigger_enter / on_trigger_exit) and stops nothing.
  bool is_trigger() const { return trigger_; }
  void set_trigger(bool t);
  // The shape's middle in the object's own space.
  const glm::vec3& center() const { return center_; }
  void set_center(const glm::vec3& c);

  // World-space bounds from the object's current transform. A plane's run to infinity.
  Bounds bounds() const;
  // The body this collider belongs to, if any.
  Body* attached_body() const;

 protected:
  Collider(Kind kind, const glm::vec3& center, bool trigger) : kind_(kind), trigger_(trigger), center_(center) {}
  // A size or shape parameter changed.
  void reshaped();

  void on_attach() override;
  void on_detach() override;
  void on_enable() override;
  void on_disable() override;
  bool keep_initial() override;
  void restore_initial() override;
  // The size of each kind, as four numbers, for keep_initial.
  virtual glm::vec4 shape_size() const = 0;
  virtual void set_shape_size(const glm::vec4& s) = 0;

 private:
  friend struct detail::PhysicsImpl;
  Kind kind_;
  bool trigger_;
  glm::vec3 center_;
  bool initial_trigger_ = false;
  glm::vec3 initial_center_{0};
  glm::vec4 initial_size_{0};
  detail::PhysicsImpl* impl_ = nullptr;
  detail::ColliderRec* rec_ = nullptr;
};

struct BoxColliderDesc {
  glm::vec3 size{1};
  glm::vec3 center{0};
  bool is_trigger = false;
};

class BoxCollider final : public Collider {
 public:
  explicit BoxCollider(const BoxColliderDesc& d = {}) : Collider(Kind::Box, d.center, d.is_trigger), size_(d.size) {}
  const glm::vec3& size() const { return size_; }
  void set_size(const glm::vec3& s);

 protected:
  glm::vec4 shape_size() const override { return {size_, 0}; }
  void set_shape_size(const glm::vec4& s) override { set_size(glm::vec3(s)); }

 private:
  glm::vec3 size_;
};

struct SphereColliderDesc {
  float radius = 0.5f;
  glm::vec3 center{0};
  bool is_trigger = false;
};

class SphereCollider final : public Collider {
 public:
  explicit SphereCollider(const SphereColliderDesc& d = {})
      : Collider(Kind::Sphere, d.center, d.is_trigger), radius_(d.radius) {}
  float radius() const { return radius_; }
  void set_radius(float r);

 protected:
  glm::vec4 shape_size() const override { return {radius_, 0, 0, 0}; }
  void set_shape_size(const glm::vec4& s) override { set_radius(s.x); }

 private:
  float radius_;
};

struct CapsuleColliderDesc {
  float radius = 0.5f;
  float height = 2;  // end to end, caps included
  Axis direction = Axis::Y;
  glm::vec3 center{0};
  bool is_trigger = false;
};

class CapsuleCollider final : public Collider {
 public:
  explicit CapsuleCollider(const CapsuleColliderDesc& d = {})
      : Collider(Kind::Capsule, d.center, d.is_trigger), radius_(d.radius), height_(d.height), direction_(d.direction) {}
  float radius() const { return radius_; }
  float height() const { return height_; }
  Axis direction() const { return direction_; }
  void set_radius(float r);
  void set_height(float h);
  void set_direction(Axis a);

 protected:
  glm::vec4 shape_size() const override { return {radius_, height_, static_cast<float>(direction_), 0}; }
  void set_shape_size(const glm::vec4& s) override {
    set_radius(s.x);
    set_height(s.y);
    set_direction(static_cast<Axis>(static_cast<int>(s.z)));
  }

 private:
  float radius_;
  float height_;
  Axis direction_;
};

// An endless plane through `center` (the object's space) facing along `normal`; everything behind it
// is inside. Made for the sea surface. A plane never gives a body its shape: on a body it only
// follows the body around.
struct PlaneColliderDesc {
  glm::vec3 normal{0, 1, 0};
  glm::vec3 center{0};
  bool is_trigger = false;
};

class PlaneCollider final : public Collider {
 public:
  explicit PlaneCollider(const PlaneColliderDesc& d = {})
      : Collider(Kind::Plane, d.center, d.is_trigger), normal_(d.normal) {}
  const glm::vec3& normal() const { return normal_; }
  void set_normal(const glm::vec3& n);
  // The normal at unit length; a zero normal counts as straight up.
  glm::vec3 unit_normal() const;

 protected:
  glm::vec4 shape_size() const override { return {normal_, 0}; }
  void set_shape_size(const glm::vec4& s) override { set_normal(glm::vec3(s)); }

 private:
  glm::vec3 normal_;
};

}  // namespace engine

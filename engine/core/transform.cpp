/*
 * Stores position, rotation and scale relative to the parent and works out world values on request
 * by walking up the parents; none are cached. World setters convert into the parent's space and go
 * through the local setters, which stamp the node from one shared counter. version takes the
 * newest stamp on the way to the root, so a moved parent shows in its descendants without a visit
 * to them.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <atomic>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>
#include <string>

#include "engine/core/object.h"
#include "engine/math/rotation.h"

namespace engine {

namespace {
// One counter for all transforms: a version compared across a reparent still differs.
std::uint64_t g_transform_version = 0;
}

void Transform::touch() {
  version_ = ++g_transform_version;
}

std::uint64_t Transform::version() const {
  std::uint64_t v = version_;
  for (Transform* p = parent_; p != nullptr; p = p->parent_) v = std::max(v, p->version_);
  return v;
}

void Transform::set_local_position(const glm::vec3& p) { local_position_ = p; touch(); }
// Normalized so that rounding in repeated products, as in rotate_euler, does not build up and
// distort what is rotated.
void Transform::set_local_rotation(const glm::quat& q) { local_rotation_ = glm::normalize(q); touch(); }
void Transform::set_local_scale(const glm::vec3& s) { local_scale_ = s; touch(); }
void Transform::set_local_euler(const glm::vec3& d) { set_local_rotation(math::euler(d)); }
glm::vec3 Transform::local_euler() const { return math::to_euler(local_rotation_); }

// A point is scaled first, then rotated, then moved, the same order as in transform_point.
glm::mat4 Transform::local_matrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1), local_position_);
  m *= glm::toMat4(local_rotation_);
  return glm::scale(m, local_scale_);
}

glm::mat4 Transform::world_matrix() const {
  return parent_ ? parent_->world_matrix() * local_matrix() : local_matrix();
}

glm::vec3 Transform::position() const {
  return parent_ ? parent_->transform_point(local_position_) : local_position_;
}

glm::quat Transform::rotation() const {
  return parent_ ? parent_->rotation() * local_rotation_ : local_rotation_;
}

// Multiplies axis by axis and ignores rotation: under a parent of scale (2,1,1), a child turned 90
// degrees about z still reports 2 on its x, though the stretch falls on its y.
glm::vec3 Transform::lossy_scale() const {
  return parent_ ? parent_->lossy_scale() * local_scale_ : local_scale_;
}

glm::vec3 Transform::transform_point(const glm::vec3& local) const {
  glm::vec3 p = local_rotation_ * (local_scale_ * local) + local_position_;
  return parent_ ? parent_->transform_point(p) : p;
}

// Undoes the ancestors from the root down, then this node's own steps in reverse. With scale 2 and
// position 5, unrotated and without a parent, 11 goes back to 3. An axis of scale 0 cannot be
// recovered and gives 0.
glm::vec3 Transform::inverse_transform_point(const glm::vec3& world) const {
  glm::vec3 p = parent_ ? parent_->inverse_transform_point(world) : world;
  p = glm::inverse(local_rotation_) * (p - local_position_);
  auto safe = [](float s) { return s == 0 ? 0.0f : 1.0f / s; };
  return p * glm::vec3(safe(local_scale_.x), safe(local_scale_.y), safe(local_scale_.z));
}

void Transform::set_position(const glm::vec3& p) {
  set_local_position(parent_ ? parent_->inverse_transform_point(p) : p);
}

void Transform::set_rotation(const glm::quat& q) {
  set_local_rotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::set_euler(const glm::vec3& d) { set_rotation(math::euler(d)); }
glm::vec3 Transform::euler() const { return math::to_euler(rotation()); }

void Transform::set_position_and_rotation(const glm::vec3& p, const glm::quat& q) {
  set_position(p);
  set_rotation(q);
}

void Transform::rotate_euler(const glm::vec3& degrees) {
  set_local_rotation(local_rotation_ * math::euler(degrees));
}

void Transform::look_at(const glm::vec3& target, const glm::vec3& up) {
  glm::vec3 d = target - position();
  // A target closer than about a millionth of a unit gives no direction, so the rotation is kept.
  if (glm::dot(d, d) < 1e-12f) return;
  set_rotation(math::look_rotation(d, up));
}

void Transform::set_parent(Transform* parent, bool world_position_stays) {
  if (parent == parent_ || parent == this) return;
  for (Transform* p = parent; p != nullptr; p = p->parent_)
    if (p == this) return;  // would make a loop
  // Read before the links change, because these values are worked out through parent_.
  glm::vec3 wp = position();
  glm::quat wr = rotation();
  glm::vec3 ws = lossy_scale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (world_position_stays) {
    set_position(wp);
    set_rotation(wr);
    glm::vec3 ps = parent_ ? parent_->lossy_scale() : glm::vec3(1);
    // A world scale of 6 under a parent scale of 3 becomes 2; under a parent axis of 0 the world
    // value is used as it is.
    auto div = [](float a, float b) { return b == 0 ? a : a / b; };
    local_scale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  // Covers the scale written directly above and the case where world values are not kept. The new
  // stamp is higher than every earlier one, so version changes even under a parent that never
  // moved.
  touch();
}

Transform* Transform::find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->object().name() == head) {
      if (slash == std::string_view::npos) return c;
      // If the rest of the path is not below this child, the search goes on to the next child of
      // the same name.
      if (Transform* t = c->find(path.substr(slash + 1))) return t;
    }
  }
  return nullptr;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// Cuts only the link to the parent; this node's children_ and their parent_ pointers stay as they
// are.
void Transform::detach_children_on_destroy() {
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
  }
}

}  // namespace engine

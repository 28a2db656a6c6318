// Position, rotation and scale of an object, local to its parent, with world-space views.
// x runs across the screen, y up and z away from the player; rotations are quaternions.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

namespace engine {

class Object;

class Transform {
 public:
  explicit Transform(Object& owner) : owner_(owner) {}

  Object& object() const { return owner_; }

  const glm::vec3& local_position() const { return local_position_; }
  const glm::quat& local_rotation() const { return local_rotation_; }
  const glm::vec3& local_scale() const { return local_scale_; }
  void set_local_position(const glm::vec3& p);
  void set_local_rotation(const glm::quat& q);
  void set_local_scale(const glm::vec3& s);
  void set_local_euler(const glm::vec3& degrees);
  glm::vec3 local_euler() const;

  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossy_scale() const;
  void set_position(const glm::vec3& p);
  void set_rotation(const glm::quat& q);
  void set_euler(const glm::vec3& degrees);
  glm::vec3 euler() const;
  void set_position_and_rotation(const glm::vec3& p, const glm::quat& q);

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  void translate(const glm::vec3& d) { set_position(position() + d); }  // world space
  void rotate_euler(const glm::vec3& degrees);                           // local axes
  void look_at(const glm::vec3& target, const glm::vec3& up = {0, 1, 0});

  glm::mat4 local_matrix() const;
  glm::mat4 world_matrix() const;
  glm::vec3 transform_point(const glm::vec3& local) const;
  glm::vec3 inverse_transform_point(const glm::vec3& world) const;
  glm::vec3 transform_direction(const glm::vec3& local) const { return rotation() * local; }

  Transform* parent() const { return parent_; }
  // Keeps the world position, rotation and scale when world_position_stays is true.
  void set_parent(Transform* parent, bool world_position_stays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int child_count() const { return static_cast<int>(children_.size()); }
  Transform* child(int i) const { return children_[static_cast<std::size_t>(i)]; }
  // Room for `n` children, for an object that gathers children in play (the pieces an explosion
  // throws): kept while its tree waits for reuse, so set it when the tree is built.
  void reserve_children(std::size_t n) { children_.reserve(n); }
  Transform* find(std::string_view child_name) const;  // a direct child, or a path "a/b"
  Transform* root();

  // Bumped on every change here or above; systems (physics) compare it to see code moves.
  std::uint64_t version() const;

 private:
  friend class Object;
  friend class World;
  void detach_children_on_destroy();
  void touch();

  Object& owner_;
  glm::vec3 local_position_{0};
  glm::quat local_rotation_{1, 0, 0, 0};
  glm::vec3 local_scale_{1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  std::uint64_t version_ = 0;
};

}  // namespace engine

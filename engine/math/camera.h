// A perspective camera and the conversions the game needs between world, screen and viewport.
// Screen points are pixels with the origin at the bottom left, as touches are; viewport points run
// 0..1 the same way. The z of a screen or viewport point is the depth in world units in front of
// the camera.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

namespace engine::math {

struct Ray {
  glm::vec3 origin{0};
  glm::vec3 direction{0, 0, 1};  // unit length
  glm::vec3 point(float distance) const { return origin + direction * distance; }
};

struct Plane {
  glm::vec3 normal{0, 1, 0};
  float distance = 0;  // plane is dot(normal, p) + distance = 0
  static Plane from_point(const glm::vec3& normal, const glm::vec3& point);
  // Distance along the ray to the plane, if the ray meets it in front of its origin.
  std::optional<float> raycast(const Ray& ray) const;
  float signed_distance(const glm::vec3& p) const;
};

struct Camera {
  glm::vec3 position{0};
  glm::quat rotation{1, 0, 0, 0};
  float fov_y_degrees = 60.0f;  // vertical field of view
  float near_clip = 0.3f;
  float far_clip = 1000.0f;
  bool orthographic = false;
  float ortho_half_height = 1.0f;  // for orthographic cameras: half the view's height in units

  glm::vec3 forward() const { return rotation * glm::vec3(0, 0, 1); }

  // z of the result is the depth in front of the camera; negative behind it.
  glm::vec3 world_to_screen(const glm::vec3& world, const glm::vec2& screen_size) const;
  glm::vec3 world_to_viewport(const glm::vec3& world, const glm::vec2& screen_size) const;
  glm::vec3 viewport_to_world(const glm::vec3& viewport, const glm::vec2& screen_size) const;
  glm::vec3 screen_to_world(const glm::vec3& screen, const glm::vec2& screen_size) const;
  Ray screen_point_to_ray(const glm::vec2& screen, const glm::vec2& screen_size) const;
  Ray viewport_point_to_ray(const glm::vec2& viewport, const glm::vec2& screen_size) const;

  // Matrices for a renderer that uses the usual right-handed GL conventions: the view flips z,
  // so the game's +z (away from the viewer) becomes GL's -z.
  glm::mat4 view_matrix() const;
  glm::mat4 projection_matrix(float aspect) const;
};

}  // namespace engine::math

/*
 * Converts points between world, viewport and screen, and builds picking rays and render matrices.
 * The projection maths sits in world_to_viewport and its inverse viewport_to_world; the screen
 * versions only scale by the screen size, and rays are made from viewport_to_world. Both work in a
 * camera space whose +z is forward, and only view_matrix flips it for GL.
 */
#include "engine/math/camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine::math {

Plane Plane::from_point(const glm::vec3& n, const glm::vec3& p) {
  glm::vec3 u = glm::normalize(n);
  // Solves dot(u, p) + distance = 0. A normal of (0, 2, 0) through (0, 3, 0) gives u = (0, 1, 0)
  // and distance -3. The normal must not be zero, as it is normalised.
  return {u, -glm::dot(u, p)};
}

std::optional<float> Plane::raycast(const Ray& ray) const {
  float denom = glm::dot(normal, ray.direction);
  // A ray parallel to the plane counts as a miss, even when it lies in the plane, and the division
  // below needs a non-zero denom.
  if (std::abs(denom) < 1e-9f) return std::nullopt;
  // From height 10 straight down to the plane y = 0, denom is -1 and t = -(10 + 0) / -1 = 10.
  float t = -(glm::dot(normal, ray.origin) + distance) / denom;
  if (t < 0) return std::nullopt;
  return t;
}

float Plane::signed_distance(const glm::vec3& p) const { return glm::dot(normal, p) + distance; }

namespace {
float aspect_of(const glm::vec2& s) { return s.y > 0 ? s.x / s.y : 1.0f; }
}  // namespace

glm::vec3 Camera::world_to_viewport(const glm::vec3& world, const glm::vec2& screen_size) const {
  glm::vec3 local = glm::inverse(rotation) * (world - position);
  float aspect = aspect_of(screen_size);
  if (orthographic) {
    float hh = ortho_half_height, hw = ortho_half_height * aspect;
    return {0.5f + 0.5f * local.x / hw, 0.5f + 0.5f * local.y / hh, local.z};
  }
  float t = std::tan(glm::radians(fov_y_degrees) * 0.5f);
  float depth = local.z;
  // Keeps the division finite at the camera's own depth. Behind the camera d stays negative, which
  // mirrors x and y, so callers must check the returned z before using them.
  float d = std::abs(depth) < 1e-9f ? 1e-9f : depth;
  float nx = local.x / (d * t * aspect);
  float ny = local.y / (d * t);
  return {0.5f + 0.5f * nx, 0.5f + 0.5f * ny, depth};
}

glm::vec3 Camera::world_to_screen(const glm::vec3& world, const glm::vec2& screen_size) const {
  glm::vec3 v = world_to_viewport(world, screen_size);
  return {v.x * screen_size.x, v.y * screen_size.y, v.z};
}

glm::vec3 Camera::viewport_to_world(const glm::vec3& vp, const glm::vec2& screen_size) const {
  float aspect = aspect_of(screen_size);
  float nx = vp.x * 2.0f - 1.0f, ny = vp.y * 2.0f - 1.0f;
  glm::vec3 local;
  if (orthographic) {
    local = {nx * ortho_half_height * aspect, ny * ortho_half_height, vp.z};
  } else {
    float t = std::tan(glm::radians(fov_y_degrees) * 0.5f);
    local = {nx * vp.z * t * aspect, ny * vp.z * t, vp.z};
  }
  return position + rotation * local;
}

glm::vec3 Camera::screen_to_world(const glm::vec3& s, const glm::vec2& screen_size) const {
  return viewport_to_world({s.x / screen_size.x, s.y / screen_size.y, s.z}, screen_size);
}

Ray Camera::viewport_point_to_ray(const glm::vec2& vp, const glm::vec2& screen_size) const {
  if (orthographic) {
    glm::vec3 o = viewport_to_world({vp, near_clip}, screen_size);
    return {o, forward()};
  }
  glm::vec3 o = viewport_to_world({vp, near_clip}, screen_size);
  // A second point one unit deeper gives the direction. The ray starts on the near plane, so
  // distances along it count from there and not from the camera position.
  glm::vec3 far = viewport_to_world({vp, 1.0f + near_clip}, screen_size);
  return {o, glm::normalize(far - o)};
}

Ray Camera::screen_point_to_ray(const glm::vec2& s, const glm::vec2& screen_size) const {
  return viewport_point_to_ray({s.x / screen_size.x, s.y / screen_size.y}, screen_size);
}

glm::mat4 Camera::view_matrix() const {
  glm::mat4 flip = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1));
  glm::mat4 world_from_cam = glm::translate(glm::mat4(1), position) * glm::toMat4(rotation);
  return flip * glm::inverse(world_from_cam);
}

glm::mat4 Camera::projection_matrix(float aspect) const {
  if (orthographic) {
    float hh = ortho_half_height, hw = hh * aspect;
    return glm::ortho(-hw, hw, -hh, hh, near_clip, far_clip);
  }
  return glm::perspective(glm::radians(fov_y_degrees), aspect, near_clip, far_clip);
}

}  // namespace engine::math

/*
 * Builds, compares and steps rotations as glm quaternions, with angles in degrees at the
 * interface, and adds scalar helpers for easing and wrapping. to_euler undoes the multiplication
 * order fixed in euler, so the two must change together. rotate_towards takes its step from angle,
 * and ping_pong and delta_angle rest on repeat.
 */
#include "engine/math/rotation.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine::math {

glm::quat angle_axis(float degrees, const glm::vec3& axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

glm::quat euler(const glm::vec3& d) {
  return angle_axis(d.y, {0, 1, 0}) * angle_axis(d.x, {1, 0, 0}) * angle_axis(d.z, {0, 0, 1});
}

namespace {
float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // fmod keeps the sign, so -90 becomes 270 above. A tiny negative angle can round up to exactly
  // 360 there, and this brings it back to 0.
  if (a >= 360.0f) a -= 360.0f;
  return a;
}
}  // namespace

glm::vec3 to_euler(const glm::quat& qin) {
  glm::quat q = glm::normalize(qin);
  // R = Ry * Rx * Rz. Its matrix gives sin(x) = -m[2][1] (row 1, column 2 in column-major terms).
  glm::mat3 m = glm::toMat3(q);
  float sx = -m[2][1];
  // Rounding can push the value just past 1, where asin gives NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put all of the turn in y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

glm::quat look_rotation(const glm::vec3& forward, const glm::vec3& up) {
  if (glm::dot(forward, forward) < 1e-12f) return glm::quat(1, 0, 0, 0);
  glm::vec3 z = glm::normalize(forward);
  glm::vec3 x = glm::cross(up, z);
  if (glm::dot(x, x) < 1e-12f) {
    // Looking straight along `up`: any right axis will do; pick one that is stable.
    x = glm::cross(glm::vec3(0, 0, 1), z);
    // Needed when `forward` and `up` both lie along z, which makes the first substitute zero too.
    if (glm::dot(x, x) < 1e-12f) x = glm::cross(glm::vec3(1, 0, 0), z);
  }
  x = glm::normalize(x);
  glm::vec3 y = glm::cross(z, x);
  glm::mat3 m(x, y, z);
  return glm::normalize(glm::quat_cast(m));
}

glm::quat slerp(const glm::quat& a, const glm::quat& b, float t) {
  return glm::slerp(a, b, std::clamp(t, 0.0f, 1.0f));
}

float angle(const glm::quat& a, const glm::quat& b) {
  // q and -q are the same rotation, hence the abs. The dot product is the cosine of half the
  // angle, hence the doubling below.
  float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return glm::degrees(2.0f * std::acos(d));
}

float angle(const glm::vec3& a, const glm::vec3& b) {
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-9f || lb < 1e-9f) return 0;
  return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)));
}

glm::quat rotate_towards(const glm::quat& from, const glm::quat& to, float max_degrees) {
  float a = angle(from, to);
  if (a < 1e-4f) return to;
  // The fraction of the turn allowed: 90 degrees apart with max_degrees 30 gives 1/3. The early
  // return above keeps a zero angle out of the division.
  return glm::slerp(from, to, std::min(1.0f, max_degrees / a));
}

glm::vec3 move_towards(const glm::vec3& from, const glm::vec3& to, float max_distance) {
  glm::vec3 d = to - from;
  float len = glm::length(d);
  if (len <= max_distance || len < 1e-9f) return to;
  return from + d / len * max_distance;
}

float move_towards(float from, float to, float max_delta) {
  if (std::abs(to - from) <= max_delta) return to;
  return from + (to > from ? max_delta : -max_delta);
}

float lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
float inverse_lerp(float a, float b, float v) { return a == b ? 0.0f : std::clamp((v - a) / (b - a), 0.0f, 1.0f); }

float repeat(float t, float length) {
  // floor rounds down for negatives too, so repeat(-30, 360) is -30 + 360 = 330. The clamp absorbs
  // rounding; length must be positive.
  return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float ping_pong(float t, float length) {
  t = repeat(t, length * 2.0f);
  // Rises to length, then falls: with length 10, t = 13 gives 10 - |13 - 10| = 7.
  return length - std::abs(t - length);
}

float delta_angle(float from, float to) {
  // From 350 to 10, -340 wraps to 20. From 10 to 350, 340 becomes -20 below. A half turn stays
  // +180.
  float d = repeat(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

}  // namespace engine::math

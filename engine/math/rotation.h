// Rotations in the game's frame: x across, y up, z away from the viewer. Euler angles are in
// degrees and apply z first, then x, then y (roll, pitch, yaw), as the game's data gives them.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine::math {

glm::quat euler(const glm::vec3& degrees);
inline glm::quat euler(float x, float y, float z) { return euler({x, y, z}); }
// Angles in 0..360, the inverse of euler() up to equivalent rotations.
glm::vec3 to_euler(const glm::quat& q);

glm::quat angle_axis(float degrees, const glm::vec3& axis);
// The rotation whose forward (+z) points along `forward` and whose up is as close to `up` as it can be.
glm::quat look_rotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});
glm::quat slerp(const glm::quat& a, const glm::quat& b, float t);
// Turns `from` towards `to` by at most max_degrees.
glm::quat rotate_towards(const glm::quat& from, const glm::quat& to, float max_degrees);
// Angle in degrees between two rotations.
float angle(const glm::quat& a, const glm::quat& b);
float angle(const glm::vec3& a, const glm::vec3& b);

glm::vec3 move_towards(const glm::vec3& from, const glm::vec3& to, float max_distance);
float move_towards(float from, float to, float max_delta);
float lerp(float a, float b, float t);  // t clamped to 0..1
float inverse_lerp(float a, float b, float v);
float delta_angle(float from_deg, float to_deg);  // shortest signed difference, -180..180
float repeat(float t, float length);
float ping_pong(float t, float length);

}  // namespace engine::math

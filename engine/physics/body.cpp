// Body operations that are plain arithmetic over the others.
#include "engine/physics/body.h"

#include <glm/geometric.hpp>

namespace engine {

void Body::add_explosion_force(float strength, const glm::vec3& centre, float radius, float upwards_modifier,
                               ForceMode mode) {
  glm::vec3 at = transform().position();
  float distance = glm::length(at - centre);
  if (radius > 0 && distance > radius) return;
  // Lowering the centre makes the blast lift what it pushes.
  glm::vec3 from = centre - glm::vec3(0, upwards_modifier, 0);
  glm::vec3 dir = at - from;
  float len = glm::length(dir);
  dir = len > 1e-6f ? dir / len : glm::vec3(0, 1, 0);
  float fade = radius > 0 ? 1.0f - distance / radius : 1.0f;
  add_force_at_position(dir * (strength * fade), at, mode);
}

}  // namespace engine

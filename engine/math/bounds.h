// An axis-aligned box: a mesh's extent, a collider's place in the world.
#pragma once

#include <glm/vec3.hpp>

namespace engine {

struct Bounds {
  glm::vec3 center{0};
  glm::vec3 extents{0};  // half the size
  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  glm::vec3 size() const { return extents * 2.0f; }
  bool contains(const glm::vec3& p) const {
    glm::vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
};

}  // namespace engine

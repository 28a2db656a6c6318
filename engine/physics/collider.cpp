// Collider bounds, worked out from the transform alone.
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <limits>

namespace engine {

glm::vec3 PlaneCollider::unit_normal() const {
  float len = glm::length(normal_);
  return len > 1e-6f ? normal_ / len : glm::vec3(0, 1, 0);
}

Bounds Collider::bounds() const {
  const Transform& t = transform();
  glm::vec3 scale = glm::abs(t.lossy_scale());
  glm::mat3 r = glm::mat3_cast(t.rotation());
  Bounds b;
  b.center = t.transform_point(center_);
  switch (kind_) {
    case Kind::Box: {
      glm::vec3 half = static_cast<const BoxCollider*>(this)->size() * 0.5f * scale;
      // Each column of r is one of the box's own axes in world space, so the sum adds up how far
      // every half side reaches along world axis i. A cube with half size 1 turned 45 degrees
      // about Y reaches 0.707 + 0.707 = 1.414 along X.
      for (int i = 0; i < 3; ++i)
        b.extents[i] = std::abs(r[0][i]) * half.x + std::abs(r[1][i]) * half.y + std::abs(r[2][i]) * half.z;
      break;
    }
    case Kind::Sphere: {
      float radius = static_cast<const SphereCollider*>(this)->radius() * std::max({scale.x, scale.y, scale.z});
      b.extents = glm::vec3(radius);
      break;
    }
    case Kind::Capsule: {
      auto* c = static_cast<const CapsuleCollider*>(this);
      int axis = static_cast<int>(c->direction());
      float radius = c->radius() * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      // Half the straight part between the cap centres: radius 0.5 and height 2 give 1 - 0.5 =
      // 0.5. A capsule shorter than its own caps stops at 0 and is bounded as a sphere.
      float half = std::max(0.0f, c->height() * scale[axis] * 0.5f - radius);
      glm::vec3 dir = r[axis];
      b.extents = glm::abs(dir) * half + glm::vec3(radius);
      break;
    }
    case Kind::Plane: {
      glm::vec3 n = r * static_cast<const PlaneCollider*>(this)->unit_normal();
      const float inf = std::numeric_limits<float>::infinity();
      // Only a plane facing almost exactly along a world axis is flat there: an upward one gets
      // (inf, 0, inf). Any real tilt makes all three infinite.
      for (int i = 0; i < 3; ++i) b.extents[i] = std::abs(n[i]) > 0.99999f ? 0.0f : inf;
      break;
    }
  }
  return b;
}

}  // namespace engine

// Smooth paths: a Catmull-Rom curve through control points, open or closed, flattened into a
// polyline of a fixed number of segments and sampled by fraction of its length. Sampling walks the
// polyline's running lengths, so equal steps of the fraction are equal steps along the curve, and
// it allocates nothing: a flight path sampled every frame costs a short binary search.
#pragma once

#include <glm/vec3.hpp>
#include <span>
#include <vector>

namespace engine::math {

// The point of a centripetal Catmull-Rom span from p1 (u = 0) to p2 (u = 1), with p0 and p3 as the
// neighbours that shape it. Centripetal spacing keeps tight control points free of loops and cusps.
glm::vec3 catmull_rom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, float u);

class SmoothPath {
 public:
  SmoothPath() = default;
  // A curve through every control point with `segments` straight pieces (at least 1), so
  // segments + 1 points; a closed curve's last point is its first. Fewer than two control points
  // make a path that stays at the one point there is (or at the origin).
  SmoothPath(std::span<const glm::vec3> controls, int segments, bool closed);
  void build(std::span<const glm::vec3> controls, int segments, bool closed);

  // The point at fraction t of the length, t clamped to 0..1.
  glm::vec3 point_at(float t) const;

  const std::vector<glm::vec3>& points() const { return points_; }
  float length() const { return lengths_.empty() ? 0.0f : lengths_.back(); }
  bool closed() const { return closed_; }
  bool empty() const { return points_.empty(); }

 private:
  std::vector<glm::vec3> points_;
  std::vector<float> lengths_;  // running length at each point, from 0
  bool closed_ = false;
};

}  // namespace engine::math

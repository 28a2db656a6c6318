#include "engine/math/spline.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace engine::math {

namespace {

// Centripetal parameter step between two points; a tiny floor keeps repeated points apart.
float knot_step(const glm::vec3& a, const glm::vec3& b) { return std::max(std::sqrt(glm::length(b - a)), 1e-4f); }

}  // namespace

glm::vec3 catmull_rom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, float u) {
  // Barry and Goldman's pyramid over the knots t0 = 0 < t1 < t2 < t3.
  float t0 = 0;
  float t1 = t0 + knot_step(p0, p1);
  float t2 = t1 + knot_step(p1, p2);
  float t3 = t2 + knot_step(p2, p3);
  float t = t1 + (t2 - t1) * u;
  glm::vec3 a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
  glm::vec3 a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
  glm::vec3 a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
  glm::vec3 b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
  glm::vec3 b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
  return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
}

SmoothPath::SmoothPath(std::span<const glm::vec3> controls, int segments, bool closed) {
  build(controls, segments, closed);
}

void SmoothPath::build(std::span<const glm::vec3> controls, int segments, bool closed) {
  closed_ = closed;
  segments = std::max(segments, 1);
  points_.assign(static_cast<std::size_t>(segments) + 1, controls.empty() ? glm::vec3(0) : controls.front());
  lengths_.assign(points_.size(), 0.0f);
  const int n = static_cast<int>(controls.size());
  if (n < 2) return;

  // An open curve's ends get mirrored neighbours, so it starts and ends at its first and last
  // control points heading straight on.
  auto control = [&](int i) -> glm::vec3 {
    if (closed) return controls[static_cast<std::size_t>(((i % n) + n) % n)];
    if (i < 0) return 2.0f * controls[0] - controls[1];
    if (i >= n) return 2.0f * controls[static_cast<std::size_t>(n - 1)] - controls[static_cast<std::size_t>(n - 2)];
    return controls[static_cast<std::size_t>(i)];
  };
  const int spans = closed ? n : n - 1;
  for (int k = 0; k <= segments; ++k) {
    float s = static_cast<float>(spans) * static_cast<float>(k) / static_cast<float>(segments);
    int span = std::min(static_cast<int>(s), spans - 1);
    float u = s - static_cast<float>(span);
    points_[static_cast<std::size_t>(k)] = catmull_rom(control(span - 1), control(span), control(span + 1),
                                                       control(span + 2), u);
  }
  if (closed) points_.back() = points_.front();
  for (std::size_t k = 1; k < points_.size(); ++k)
    lengths_[k] = lengths_[k - 1] + glm::length(points_[k] - points_[k - 1]);
}

glm::vec3 SmoothPath::point_at(float t) const {
  if (points_.empty()) return glm::vec3(0);
  float total = lengths_.back();
  if (!(total > 0)) return points_.front();
  float d = std::clamp(t, 0.0f, 1.0f) * total;
  // The first running length past d ends the piece that holds it.
  auto it = std::upper_bound(lengths_.begin(), lengths_.end(), d);
  if (it == lengths_.end()) return points_.back();
  auto k = static_cast<std::size_t>(it - lengths_.begin());
  if (k == 0) return points_.front();
  float piece = lengths_[k] - lengths_[k - 1];
  float f = piece > 0 ? (d - lengths_[k - 1]) / piece : 0.0f;
  return points_[k - 1] + (points_[k] - points_[k - 1]) * f;
}

}  // namespace engine::math

// PathLine: a flight path as a line object in the scene. It holds the smooth curve through the
// path's control points, sampled by fraction of its length, and a drawing of it that stays hidden
// in play; the run's --show-paths switch shows the lines (and the scene shows its drop zones), for
// tuning the paths against the view.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <span>
#include <string>

#include "engine/core/object.h"
#include "engine/math/spline.h"

namespace engine {
class World;
}

class PathLine final : public engine::Component {
 public:
  // Set by the run before a scene loads; the scene's lines and drop zones read it as they are made.
  static bool show_paths;

  // Fills the line with a smooth curve through `controls` with `segments` pieces.
  void fill(std::span<const glm::vec3> controls, int segments, bool closed);
  glm::vec3 point_at(float t) const { return path_.point_at(t); }
  const engine::math::SmoothPath& path() const { return path_; }

  glm::vec4 colour{1, 0.9f, 0.2f, 1};
  float width = 1;

 private:
  engine::math::SmoothPath path_;
};

// A line object named "Spline" under `parent`: no texture, `width` wide, drawn as one continuous
// line once filled (and only with --show-paths).
PathLine& make_line(engine::World& w, engine::Object* parent, float width, glm::vec4 colour);

// A flight path read from the scene: the control points are the objects named prefix + "0",
// prefix + "1", ... (one that is missing folds onto the one before it, the first onto `fallback`,
// so the path still flies, with a warning naming `who`). The line through them is made under
// `owner`, and its samples are copied into `samples`.
PathLine& read_path(engine::World& w, engine::Object& owner, const char* who, const std::string& prefix,
                    std::span<glm::vec3> controls, glm::vec3 fallback, int segments, bool closed, glm::vec4 colour,
                    std::span<glm::vec3> samples);

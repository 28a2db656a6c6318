/*
 * read_path turns named scene objects into control points, make_line hangs a hidden line object
 * under the owner, and fill builds the curve and its mesh. Width and colour must be set before
 * fill, which builds the mesh from them.
 */
#include "game/air/path_line.h"

#include "engine/core/world.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/air/names.h"
#include "game/shell/diagnostics.h"

bool PathLine::show_paths = false;

void PathLine::fill(std::span<const glm::vec3> controls, int segments, bool closed) {
  path_.build(controls, segments, closed);
  auto* r = object().get<engine::MeshRenderer>();
  // The curve is already built by now, so a line without a renderer still has its points.
  if (r == nullptr) return;
  r->set_mesh(engine::MeshBuilder().line_strip(path_.points(), width, colour).build(air::names::Spline));
  // show_paths is read here, so a later change waits for the next fill.
  r->set_visible(show_paths);
}

PathLine& make_line(engine::World& w, engine::Object* parent, float width, glm::vec4 colour) {
  engine::Object& o = w.create_object(air::names::Spline, parent);
  PathLine& line = o.add<PathLine>();
  line.width = width;
  line.colour = colour;
  auto& r = o.add<engine::MeshRenderer>(engine::MeshRendererDesc{.transparent = true, .lit = false});
  r.material().blend = engine::Blend::Additive;
  r.material().fog = false;
  r.material().double_sided = true;
  r.set_visible(false);
  return line;
}

PathLine& read_path(engine::World& w, engine::Object& owner, const char* who, const std::string& prefix,
                    std::span<glm::vec3> controls, glm::vec3 fallback, int segments, bool closed, glm::vec4 colour,
                    std::span<glm::vec3> samples) {
  for (std::size_t j = 0; j < controls.size(); ++j) {
    // Prefix P51Path0 with j = 3 looks up P51Path03.
    std::string name = prefix + std::to_string(j);
    if (engine::Object* o = w.find(name)) {
      controls[j] = o->transform().position();
    } else {
      D::warn("{0}: no control point {1} in this scene", who, name);
      // Two gaps in a row both take the last point found; a missing first point takes fallback.
      controls[j] = j > 0 ? controls[j - 1] : fallback;
    }
  }
  PathLine& l = make_line(w, &owner, 1, colour);
  l.fill(controls, segments, closed);
  const auto& pts = l.path().points();
  // Stops at the shorter of the two, leaving any further samples untouched.
  for (std::size_t k = 0; k < pts.size() && k < samples.size(); ++k) samples[k] = pts[k];
  return l;
}

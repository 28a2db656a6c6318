#include "game/air/path_line.h"

#include "engine/core/world.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/air/names.h"

bool PathLine::show_paths = false;

void PathLine::fill(std::span<const glm::vec3> controls, int segments, bool closed) {
  path_.build(controls, segments, closed);
  auto* r = object().get<engine::MeshRenderer>();
  if (r == nullptr) return;
  r->set_mesh(engine::MeshBuilder().line_strip(path_.points(), width, colour).build(air::names::Spline));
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

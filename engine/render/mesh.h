// Triangle meshes on the CPU side. The renderer uploads a mesh on first sight and again whenever
// its version changes, so code that edits a mesh calls changed() afterwards.
//
// Winding: a triangle's front is the side from which its corners run clockwise, as the game's
// data gives them (x across, y up, z away from the viewer). Back faces are culled unless the
// material is double-sided.
#pragma once

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/bounds.h"

namespace engine {

struct Mesh {
  std::string name;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;   // empty: worked out from the faces on upload
  std::vector<glm::vec2> uvs;       // empty: all (0, 0)
  std::vector<glm::vec4> colors;    // empty: white; multiplied with the material colour
  std::vector<std::uint32_t> indices;

  std::uint64_t version() const { return version_; }
  void changed() { ++version_; }
  // Smooth normals averaged over the faces that share a vertex.
  void recalculate_normals();
  Bounds bounds() const;
  bool valid() const;  // indices in range, whole triangles, attribute sizes match

 private:
  std::uint64_t version_ = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

// Where a part of a built mesh goes: its centre and rotation within the mesh.
struct MeshPlace {
  glm::vec3 position{0};
  glm::quat rotation{1, 0, 0, 0};
};

// Builds flat-shaded low-poly meshes out of parts, each with its own vertex colour.
class MeshBuilder {
 public:
  using Place = MeshPlace;

  // A triangle and a quad, corners clockwise seen from the front.
  MeshBuilder& triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 color = glm::vec4(1));
  MeshBuilder& quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 color = glm::vec4(1),
                    glm::vec2 uv0 = {0, 0}, glm::vec2 uv1 = {1, 1});
  MeshBuilder& box(glm::vec3 size, glm::vec4 color = glm::vec4(1), Place at = {});
  // A box whose top face is narrowed to `top_scale` (x and z) of the bottom: hulls, bridges.
  MeshBuilder& tapered_box(glm::vec3 size, glm::vec2 top_scale, glm::vec4 color = glm::vec4(1), Place at = {});
  // Along the local y axis, centred.
  MeshBuilder& cylinder(float radius, float height, int segments, glm::vec4 color = glm::vec4(1), Place at = {});
  MeshBuilder& cone(float radius, float height, int segments, glm::vec4 color = glm::vec4(1), Place at = {});
  MeshBuilder& sphere(float radius, int rings, int segments, glm::vec4 color = glm::vec4(1), Place at = {});
  // A flat grid in the xz plane facing up, `size` across, uv 0..uv_repeat.
  MeshBuilder& plane(glm::vec2 size, int cells, glm::vec4 color = glm::vec4(1), float uv_repeat = 1, Place at = {});
  // An extruded outline: `outline` in the xy plane (clockwise seen from -z), depth along z.
  MeshBuilder& prism(const std::vector<glm::vec2>& outline, float depth, glm::vec4 color = glm::vec4(1), Place at = {});
  // A line through the points, `width` across: two crossed ribbons per piece, so it shows from any
  // side (draw it double-sided). Pieces of zero length are skipped.
  MeshBuilder& line_strip(std::span<const glm::vec3> points, float width, glm::vec4 color = glm::vec4(1));

  MeshPtr build(std::string name) const;
  std::size_t vertex_count() const { return mesh_.positions.size(); }

 private:
  void push(glm::vec3 p, glm::vec3 n, glm::vec2 uv, glm::vec4 c);
  Mesh mesh_;
};

namespace meshes {
MeshPtr box(glm::vec3 size = {1, 1, 1});
// A quad in the xy plane facing the viewer (towards -z), centred, uv 0..1.
MeshPtr quad(glm::vec2 size = {1, 1});
MeshPtr plane(glm::vec2 size, int cells = 1, float uv_repeat = 1);
MeshPtr sphere(float radius = 0.5f, int rings = 6, int segments = 8);
}  // namespace meshes

}  // namespace engine

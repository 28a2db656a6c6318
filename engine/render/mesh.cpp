/*
 * Computes normals, bounds and consistency checks for triangle meshes, and builds meshes from
 * simple solids. Solids work out their corners in local space, move them by a Place and pass them
 * through Facer, which picks the winding; the grid and the ribbons call quad() directly. Either
 * way the corners end in triangle() or quad(), which work out one normal per face and append
 * vertices through push(). The builder gathers everything in one mesh, and build() hands out a
 * copy of it.
 */
#include "engine/render/mesh.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace engine {

// Sums the face normals at each vertex, then scales the sums to unit length. The indices must be
// in range, as valid() tests; a leftover index or two after the last whole triangle is ignored.
void Mesh::recalculate_normals() {
  normals.assign(positions.size(), glm::vec3(0));
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    glm::vec3 a = positions[indices[i]], b = positions[indices[i + 1]], c = positions[indices[i + 2]];
    // The length is twice the triangle's area: right-angled legs of 1 and 1 add a vector of length
    // 1, legs of 2 and 2 one of length 4.
    glm::vec3 n = glm::cross(b - a, c - a);  // front side for clockwise corners, area weighted
    for (int k = 0; k < 3; ++k) normals[indices[i + static_cast<std::size_t>(k)]] += n;
  }
  for (auto& n : normals) {
    float l = glm::length(n);
    // A vertex that no face uses, or whose faces cancel out, gets the up vector, as dividing by
    // its length would give no usable normal.
    n = l > 1e-12f ? n / l : glm::vec3(0, 1, 0);
  }
  changed();
}

Bounds Mesh::bounds() const {
  if (positions.empty()) return {};
  glm::vec3 lo = positions[0], hi = positions[0];
  for (const auto& p : positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // Centre and half size: x from 1 to 5 gives centre 3 and extent 2. A mesh without positions has
  // returned a default Bounds above.
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

bool Mesh::valid() const {
  if (indices.size() % 3 != 0) return false;
  for (auto i : indices)
    if (i >= positions.size()) return false;
  // Normals, uvs and colours may each be left out altogether, but not given for only some of the
  // vertices.
  if (!normals.empty() && normals.size() != positions.size()) return false;
  if (!uvs.empty() && uvs.size() != positions.size()) return false;
  if (!colors.empty() && colors.size() != positions.size()) return false;
  return true;
}

namespace {
glm::vec3 place(const MeshBuilder::Place& at, glm::vec3 p) { return at.position + at.rotation * p; }
}  // namespace

// Each corner becomes a new vertex with its own index, even where faces touch, which keeps the
// shading flat. All the arrays grow together, so their sizes stay equal; the index is taken before
// positions grows.
void MeshBuilder::push(glm::vec3 p, glm::vec3 n, glm::vec2 uv, glm::vec4 c) {
  mesh_.indices.push_back(static_cast<std::uint32_t>(mesh_.positions.size()));
  mesh_.positions.push_back(p);
  mesh_.normals.push_back(n);
  mesh_.uvs.push_back(uv);
  mesh_.colors.push_back(c);
}

MeshBuilder& MeshBuilder::triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 color) {
  glm::vec3 n = glm::cross(b - a, c - a);
  float l = glm::length(n);
  if (l < 1e-12f) return *this;  // degenerate: nothing to see
  n /= l;
  push(a, n, {0, 0}, color);
  push(b, n, {0, 1}, color);
  push(c, n, {1, 1}, color);
  return *this;
}

MeshBuilder& MeshBuilder::quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 color, glm::vec2 uv0,
                               glm::vec2 uv1) {
  // Adding the normals of both halves, a-b-c and a-c-d, still gives a direction when one half has
  // collapsed. All the corners share it, so a slightly bent quad is shaded as flat.
  glm::vec3 n = glm::cross(b - a, c - a) + glm::cross(c - a, d - a);
  float l = glm::length(n);
  if (l < 1e-12f) return *this;
  n /= l;
  // The texture's corners follow the quad's: a takes uv0, c takes uv1, and b and d mix the two.
  glm::vec2 ua = uv0, ub = {uv0.x, uv1.y}, uc = uv1, ud = {uv1.x, uv0.y};
  push(a, n, ua, color);
  push(b, n, ub, color);
  push(c, n, uc, color);
  push(a, n, ua, color);
  push(c, n, uc, color);
  push(d, n, ud, color);
  return *this;
}

namespace {
// Corners in either order; turned so that the front faces away from `inside`.
struct Facer {
  MeshBuilder& b;
  glm::vec3 inside;
  glm::vec4 color;
  void tri(glm::vec3 p, glm::vec3 q, glm::vec3 r) const {
    glm::vec3 n = glm::cross(q - p, r - p);
    // A normal pointing back towards `inside` means the corners run the wrong way, and swapping
    // two of them reverses it. With `inside` at the origin, (0,1,0), (1,1,0), (0,1,1) give the
    // normal (0,-1,0) and a negative dot product, so q and r change places and the face looks up.
    if (glm::dot(n, (p + q + r) / 3.0f - inside) < 0) std::swap(q, r);
    b.triangle(p, q, r, color);
  }
  void quad(glm::vec3 p, glm::vec3 q, glm::vec3 r, glm::vec3 s) const {
    glm::vec3 n = glm::cross(q - p, r - p) + glm::cross(r - p, s - p);
    if (glm::dot(n, (p + q + r + s) / 4.0f - inside) < 0) {
      // Exchanging q and s reverses the winding but keeps the p-r diagonal; the texture is then
      // mirrored about that diagonal.
      b.quad(p, s, r, q, color);
    } else {
      b.quad(p, q, r, s, color);
    }
  }
};
}  // namespace

MeshBuilder& MeshBuilder::box(glm::vec3 size, glm::vec4 color, Place at) {
  return tapered_box(size, {1, 1}, color, at);
}

MeshBuilder& MeshBuilder::tapered_box(glm::vec3 size, glm::vec2 top, glm::vec4 color, Place at) {
  glm::vec3 h = size * 0.5f;
  // x, y and z are signs, -1 or 1, and the narrowing applies to the upper corners only. With
  // size.x 4 and top.x 0.5 the bottom reaches x = ±2 and the top ±1.
  auto corner = [&](int x, int y, int z) {
    float sx = y > 0 ? top.x : 1.0f, sz = y > 0 ? top.y : 1.0f;
    return place(at, {x * h.x * sx, y * h.y, z * h.z * sz});
  };
  Facer f{*this, at.position, color};
  f.quad(corner(-1, -1, -1), corner(-1, 1, -1), corner(1, 1, -1), corner(1, -1, -1));  // near
  f.quad(corner(1, -1, 1), corner(1, 1, 1), corner(-1, 1, 1), corner(-1, -1, 1));      // far
  f.quad(corner(-1, -1, 1), corner(-1, 1, 1), corner(-1, 1, -1), corner(-1, -1, -1));  // left
  f.quad(corner(1, -1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(1, -1, 1));      // right
  f.quad(corner(-1, 1, -1), corner(-1, 1, 1), corner(1, 1, 1), corner(1, 1, -1));      // top
  f.quad(corner(-1, -1, 1), corner(-1, -1, -1), corner(1, -1, -1), corner(1, -1, 1));  // bottom
  return *this;
}

MeshBuilder& MeshBuilder::cylinder(float radius, float height, int segments, glm::vec4 color, Place at) {
  // Fewer than three sides would enclose no volume.
  if (segments < 3) segments = 3;
  Facer f{*this, at.position, color};
  float hh = height * 0.5f;
  for (int i = 0; i < segments; ++i) {
    float a0 = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
    float a1 = glm::two_pi<float>() * static_cast<float>(i + 1) / static_cast<float>(segments);
    glm::vec3 p0{radius * std::cos(a0), 0, radius * std::sin(a0)}, p1{radius * std::cos(a1), 0, radius * std::sin(a1)};
    glm::vec3 b0 = place(at, p0 - glm::vec3(0, hh, 0)), b1 = place(at, p1 - glm::vec3(0, hh, 0));
    glm::vec3 t0 = place(at, p0 + glm::vec3(0, hh, 0)), t1 = place(at, p1 + glm::vec3(0, hh, 0));
    // Each segment adds one wall quad and a triangle in each cap, fanned from the cap's centre.
    // Facer turns them outwards, so the corner order here doesn't matter.
    f.quad(b0, t0, t1, b1);
    f.tri(place(at, {0, hh, 0}), t0, t1);
    f.tri(place(at, {0, -hh, 0}), b0, b1);
  }
  return *this;
}

MeshBuilder& MeshBuilder::cone(float radius, float height, int segments, glm::vec4 color, Place at) {
  if (segments < 3) segments = 3;
  // The reference point lies on the axis halfway between base and tip, so it is inside the solid
  // for both the slope and the base.
  Facer f{*this, place(at, {0, 0, 0}), color};
  float hh = height * 0.5f;
  glm::vec3 tip = place(at, {0, hh, 0}), base = place(at, {0, -hh, 0});
  for (int i = 0; i < segments; ++i) {
    float a0 = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
    float a1 = glm::two_pi<float>() * static_cast<float>(i + 1) / static_cast<float>(segments);
    glm::vec3 b0 = place(at, {radius * std::cos(a0), -hh, radius * std::sin(a0)});
    glm::vec3 b1 = place(at, {radius * std::cos(a1), -hh, radius * std::sin(a1)});
    f.tri(tip, b0, b1);
    f.tri(base, b0, b1);
  }
  return *this;
}

MeshBuilder& MeshBuilder::sphere(float radius, int rings, int segments, glm::vec4 color, Place at) {
  if (rings < 2) rings = 2;
  if (segments < 3) segments = 3;
  Facer f{*this, at.position, color};
  // Ring 0 is the pole at +y and ring `rings` the one at -y; s runs around the y axis.
  auto pt = [&](int r, int s) {
    float th = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
    float ph = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
    return place(at, radius * glm::vec3(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)));
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      glm::vec3 a = pt(r, s), b = pt(r + 1, s), c = pt(r + 1, s + 1), d = pt(r, s + 1);
      // At the first ring a and d meet in the pole, at the last b and c do, so one triangle covers
      // the cell there. 6 rings of 8 segments make 16 pole triangles and 32 quads, 80 triangles in
      // all.
      if (r == 0) f.tri(a, b, c);
      else if (r == rings - 1) f.tri(a, b, d);
      else f.quad(a, b, c, d);
    }
  return *this;
}

MeshBuilder& MeshBuilder::plane(glm::vec2 size, int cells, glm::vec4 color, float uv_repeat, Place at) {
  if (cells < 1) cells = 1;
  glm::vec2 h = size * 0.5f;
  float step = 1.0f / static_cast<float>(cells);
  for (int i = 0; i < cells; ++i)
    for (int j = 0; j < cells; ++j) {
      float u0 = static_cast<float>(i) * step, u1 = u0 + step, v0 = static_cast<float>(j) * step, v1 = v0 + step;
      // For a positive size the order a, b, c, d already gives a normal along local +y, so no
      // Facer is needed. With size.x 10 and 4 cells, column i = 1 runs from x = -2.5 to 0.
      glm::vec3 a = place(at, {-h.x + u0 * size.x, 0, -h.y + v0 * size.y});
      glm::vec3 b = place(at, {-h.x + u0 * size.x, 0, -h.y + v1 * size.y});
      glm::vec3 c = place(at, {-h.x + u1 * size.x, 0, -h.y + v1 * size.y});
      glm::vec3 d = place(at, {-h.x + u1 * size.x, 0, -h.y + v0 * size.y});
      quad(a, b, c, d, color, glm::vec2(u0, v0) * uv_repeat, glm::vec2(u1, v1) * uv_repeat);
      // quad() gives b the uv (u0, v1) and d (u1, v0), which matches the corners above.
    }
  return *this;
}

MeshBuilder& MeshBuilder::prism(const std::vector<glm::vec2>& outline, float depth, glm::vec4 color, Place at) {
  if (outline.size() < 3) return *this;
  // The average of the corners is both the centre of the cap fans and the point the faces turn
  // away from. The outline therefore has to be one whose edges can all be seen from there, as in a
  // convex shape.
  glm::vec2 mid{0};
  for (auto p : outline) mid += p;
  mid /= static_cast<float>(outline.size());
  float hz = depth * 0.5f;
  Facer f{*this, place(at, {mid, 0}), color};
  std::size_t n = outline.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The modulo joins the last corner to the first, so the outline must not repeat its first
    // point to be closed.
    glm::vec2 p = outline[i], q = outline[(i + 1) % n];
    f.quad(place(at, {p, -hz}), place(at, {q, -hz}), place(at, {q, hz}), place(at, {p, hz}));
    f.tri(place(at, {mid, -hz}), place(at, {p, -hz}), place(at, {q, -hz}));
    f.tri(place(at, {mid, hz}), place(at, {p, hz}), place(at, {q, hz}));
  }
  return *this;
}

MeshBuilder& MeshBuilder::line_strip(std::span<const glm::vec3> points, float width, glm::vec4 color) {
  float h = width * 0.5f;
  for (std::size_t i = 1; i < points.size(); ++i) {
    glm::vec3 a = points[i - 1], b = points[i];
    glm::vec3 along = b - a;
    float l = glm::length(along);
    if (l < 1e-6f) continue;
    along /= l;
    // One ribbon across the piece in the horizontal, one standing up; a vertical piece takes x.
    glm::vec3 side = glm::cross(along, glm::vec3(0, 1, 0));
    if (glm::length(side) < 1e-3f) side = glm::vec3(1, 0, 0);
    side = glm::normalize(side) * h;
    // Perpendicular to both the piece and the first ribbon, so the two ribbons cross at a right
    // angle.
    glm::vec3 up = glm::normalize(glm::cross(side, along)) * h;
    quad(a - side, b - side, b + side, a + side, color);
    quad(a - up, b - up, b + up, a + up, color);
  }
  return *this;
}

MeshPtr MeshBuilder::build(std::string name) const {
  // Copying lets the builder go on adding parts without touching meshes it has already handed out.
  auto m = std::make_shared<Mesh>(mesh_);
  m->name = std::move(name);
  return m;
}

namespace meshes {
MeshPtr box(glm::vec3 size) { return MeshBuilder().box(size).build("box"); }
MeshPtr quad(glm::vec2 size) {
  glm::vec2 h = size * 0.5f;
  return MeshBuilder().quad({-h.x, -h.y, 0}, {-h.x, h.y, 0}, {h.x, h.y, 0}, {h.x, -h.y, 0}).build("quad");
}
MeshPtr plane(glm::vec2 size, int cells, float uv_repeat) {
  return MeshBuilder().plane(size, cells, glm::vec4(1), uv_repeat).build("plane");
}
MeshPtr sphere(float radius, int rings, int segments) {
  return MeshBuilder().sphere(radius, rings, segments).build("sphere");
}
}  // namespace meshes

}  // namespace engine

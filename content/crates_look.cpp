// The repair crate is a white box with a red cross on every face and dark straps along its
// edges, so it reads as help from any angle while it spins down. The mine is a dark iron ball
// with brass-capped horns and a rust band, big enough to see on the farthest lane.
#include "content/crates_look.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/math/rotation.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"

namespace content::crates_look {

namespace {

using engine::MeshBuilder;
using engine::MeshPtr;
using engine::Object;
using engine::ParticleSystemDesc;
using glm::vec3;
using glm::vec4;

constexpr vec4 k_crate_white{0.93f, 0.92f, 0.88f, 1};
constexpr vec4 k_cross_red{0.86f, 0.12f, 0.12f, 1};
constexpr vec4 k_strap{0.30f, 0.32f, 0.34f, 1};
constexpr vec4 k_iron{0.15f, 0.16f, 0.18f, 1};
constexpr vec4 k_rust{0.38f, 0.20f, 0.12f, 1};
constexpr vec4 k_brass{0.78f, 0.62f, 0.26f, 1};

// The crate's edge length; its collider matches it.
constexpr float k_crate = 1.8f;

float smooth(float a, float b, float x) {
  float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// A red cross with a white rim on clear ground: the sparkles a crate bursts into.
void ensure_art(engine::World& w) {
  auto* rs = engine::renderer(w);
  if (rs == nullptr || !rs->draws() || rs->has_texture("crates/cross")) return;
  static engine::TexturePtr cross = [] {
    auto t = engine::Texture::generate("crates/cross", 64, 64, [](float u, float v) {
      float x = std::abs(u - 0.5f) * 2, y = std::abs(v - 0.5f) * 2;
      // Distance outside the cross's two bars, in units of the texture's half width.
      float d = std::min(std::max(x - 0.28f, y - 0.82f), std::max(x - 0.82f, y - 0.28f));
      float red = smooth(0.04f, 0.0f, d);
      float rim = smooth(0.16f, 0.1f, d);
      vec3 c = glm::mix(vec3(1), vec3(0.95f, 0.15f, 0.15f), red);
      return vec4(c, rim);
    });
    t->repeat = false;
    return t;
  }();
  rs->add_texture(cross);
}

MeshPtr crate_mesh() {
  static MeshPtr m = [] {
    MeshBuilder b;
    const float h = k_crate / 2, arm = 1.15f, bar = 0.36f, skin = 0.03f;
    b.box(vec3(k_crate), k_crate_white);
    // A cross on each face, standing just proud of it.
    for (float s : {-1.0f, 1.0f}) {
      float out = s * (h + skin / 2);
      b.box({arm, bar, skin}, k_cross_red, {.position = {0, 0, out}});
      b.box({bar, arm, skin}, k_cross_red, {.position = {0, 0, out}});
      b.box({skin, bar, arm}, k_cross_red, {.position = {out, 0, 0}});
      b.box({skin, arm, bar}, k_cross_red, {.position = {out, 0, 0}});
      b.box({arm, skin, bar}, k_cross_red, {.position = {0, out, 0}});
      b.box({bar, skin, arm}, k_cross_red, {.position = {0, out, 0}});
    }
    // Straps along the twelve edges.
    const float len = k_crate + 0.08f, t = 0.16f;
    for (float a : {-h, h})
      for (float c : {-h, h}) {
        b.box({len, t, t}, k_strap, {.position = {0, a, c}});
        b.box({t, len, t}, k_strap, {.position = {a, 0, c}});
        b.box({t, t, len}, k_strap, {.position = {a, c, 0}});
      }
    return b.build("health_crate");
  }();
  return m;
}

// Horn directions: one on top, a crown of five above the band and four below it.
std::vector<vec3> horn_directions() {
  std::vector<vec3> dirs{{0, 1, 0}};
  auto ring = [&](int n, float elevation_deg, float offset_deg) {
    float e = glm::radians(elevation_deg);
    for (int i = 0; i < n; ++i) {
      float a = glm::radians(offset_deg + 360.0f * static_cast<float>(i) / static_cast<float>(n));
      dirs.push_back({std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a)});
    }
  };
  ring(5, 35, 0);
  ring(4, -30, 45);
  return dirs;
}

MeshPtr mine_mesh() {
  static MeshPtr m = [] {
    MeshBuilder b;
    const float r = 0.85f;
    b.sphere(r, 6, 14, k_iron);
    b.cylinder(r + 0.04f, 0.2f, 14, k_rust);
    // The lifting eye on top, beside the top horn.
    b.box({0.08f, 0.22f, 0.3f}, k_rust, {.position = {0.32f, r - 0.02f, 0}});
    for (vec3 d : horn_directions()) {
      vec3 axis = glm::cross(vec3(0, 1, 0), d);
      glm::quat q =
          glm::length(axis) < 1e-4f
              ? glm::quat(1, 0, 0, 0)
              : engine::math::angle_axis(glm::degrees(std::acos(std::clamp(d.y, -1.0f, 1.0f))), glm::normalize(axis));
      b.cylinder(0.11f, 0.42f, 6, k_iron, {.position = d * (r + 0.12f), .rotation = q});
      b.cone(0.15f, 0.2f, 6, k_brass, {.position = d * (r + 0.38f), .rotation = q});
    }
    return b.build("sea_mine");
  }();
  return m;
}

// A one-off burst: `count` particles over a tenth of a second when the effect appears.
ParticleSystemDesc burst(int count, vec4 from, vec4 to, float size, float speed, float life) {
  return ParticleSystemDesc{.max_particles = count,
                            .duration = 0.1f,
                            .looping = false,
                            .play_on_enable = true,
                            .emission_rate = static_cast<float>(count) * 10.0f,
                            .lifetime_min = life * 0.6f,
                            .lifetime_max = life,
                            .speed_min = speed * 0.4f,
                            .speed_max = speed,
                            .min_size = size * 0.6f,
                            .max_size = size,
                            .start_color = from,
                            .start_color_alt = to,
                            .shape = engine::ParticleShape::Sphere,
                            .shape_radius = size * 0.3f,
                            .color_end = {1, 1, 1, 0}};
}

Object& part(engine::World& w, Object& parent, const char* name) {
  Object& o = w.create_object(name, &parent);
  o.set_layer(parent.layer());
  return o;
}

}  // namespace

void health_crate(engine::World& w, Object& root) {
  ensure_art(w);
  root.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = crate_mesh()});
}

void health_burst(engine::World& w, Object& root) {
  ensure_art(w);
  // A soft green-white flash where the crate was...
  auto flash = burst(8, {0.85f, 1, 0.9f, 1}, {0.6f, 1, 0.75f, 1}, 6.0f, 1.5f, 0.35f);
  flash.blend = engine::Blend::Additive;
  flash.size_start = 0.5f;
  flash.size_end = 2.0f;
  flash.sorting_order = 2;
  root.add<engine::ParticleSystem>(flash);

  // ...red crosses that drift up and fade, the sign that the hull is whole again...
  Object& crosses = part(w, root, "Crosses");
  auto c = burst(22, {1, 1, 1, 1}, {1, 0.85f, 0.85f, 1}, 1.6f, 3.5f, 2.2f);
  c.shape_radius = 1.2f;
  c.world_velocity = {0, 3.0f, 0};
  c.gravity = -0.8f;
  c.drag = 1.2f;
  c.size_start = 0.6f;
  c.size_end = 1.1f;
  c.texture = "crates/cross";
  c.sorting_order = 2;
  crosses.add<engine::ParticleSystem>(c);

  // ...and the crate's boards flung out, falling away.
  Object& boards = part(w, root, "Boards");
  auto b = burst(18, {0.95f, 0.94f, 0.9f, 1}, {0.8f, 0.15f, 0.15f, 1}, 0.35f, 9.0f, 1.4f);
  b.gravity = 12;
  b.drag = 0.3f;
  boards.add<engine::ParticleSystem>(b);

  Object& puff = part(w, root, "Puff");
  auto p = burst(10, {0.95f, 0.97f, 1, 0.7f}, {0.85f, 0.9f, 0.95f, 0.5f}, 2.6f, 2.0f, 1.6f);
  p.gravity = -0.6f;
  p.drag = 1.5f;
  p.size_start = 0.6f;
  p.size_end = 2.4f;
  p.texture = "battle/puff";
  puff.add<engine::ParticleSystem>(p);
}

void mine(engine::World& w, Object& root) {
  ensure_art(w);
  Object& model = part(w, root, "Model");
  model.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = mine_mesh()});
}

void mine_splash(engine::World& w, Object& root) {
  ensure_art(w);
  // The column of white water...
  auto col = burst(26, {0.95f, 0.98f, 1, 0.95f}, {0.78f, 0.88f, 0.95f, 0.85f}, 1.6f, 11.0f, 1.4f);
  col.shape = engine::ParticleShape::Cone;
  col.shape_angle = 12;
  col.shape_radius = 0.5f;
  col.gravity = 14;
  col.drag = 0.4f;
  col.size_start = 0.6f;
  col.size_end = 1.8f;
  col.texture = "battle/puff";
  root.add<engine::ParticleSystem>(col);

  // ...its spray...
  Object& spray = part(w, root, "Spray");
  auto s = burst(16, {1, 1, 1, 0.9f}, {0.8f, 0.9f, 1, 0.8f}, 0.5f, 7.0f, 0.9f);
  s.shape = engine::ParticleShape::Cone;
  s.shape_angle = 70;
  s.gravity = 10;
  s.drag = 0.6f;
  spray.add<engine::ParticleSystem>(s);

  // ...and a ring of foam spreading where it went in.
  Object& foam = part(w, root, "Foam");
  auto f = burst(10, {0.9f, 0.96f, 1, 0.55f}, {0.8f, 0.9f, 0.95f, 0.45f}, 1.8f, 1.0f, 2.0f);
  f.shape_radius = 0.6f;
  f.random_velocity = {1.2f, 0, 1.2f};
  f.size_start = 0.7f;
  f.size_end = 2.2f;
  f.texture = "battle/puff";
  foam.add<engine::ParticleSystem>(f);
}

}  // namespace content::crates_look

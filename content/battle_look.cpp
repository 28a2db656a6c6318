// The battle's art: a bright day over the lanes for Classic and a smoky dusk for Mayhem, a sea of
// scrolling swell with a sun path on it and the player's submarine showing through it, a sonar
// green aiming arrow, and the pooled bursts of fire, smoke and white water. Meshes are built once
// per run and shared; textures are painted once per run and only where something draws them.
#include "content/battle_look.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/math/rotation.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"

namespace content::look {

namespace {

using engine::MeshBuilder;
using engine::MeshPtr;
using engine::Object;
using glm::vec2;
using glm::vec3;
using glm::vec4;

constexpr float k_two_pi = 6.28318531f;

constexpr vec4 k_steel{0.32f, 0.36f, 0.40f, 1};
constexpr vec4 k_dark{0.12f, 0.14f, 0.16f, 1};
constexpr vec4 k_hull_dark{0.13f, 0.17f, 0.21f, 1};
constexpr vec4 k_casing{0.24f, 0.29f, 0.33f, 1};
constexpr vec4 k_sonar{0.42f, 1.0f, 0.70f, 1};

// Where the backdrop stands and how far it reaches, in world units.
constexpr float k_sky_z = 900;
constexpr float k_sky_half_width = 1500;
constexpr float k_sky_bottom = -40, k_sky_top = 720;
// The sky's height in the picture is measured from the horizon up to the top of a 4:3 screen.
constexpr float k_sky_span = 480;
// The sun's place on the backdrop (across 0..1, height over the span) in each mode.
constexpr vec2 k_sun_classic{0.57f, 0.22f};
constexpr vec2 k_sun_mayhem{0.38f, 0.07f};

// --- the day's palettes -------------------------------------------------------------------

struct Palette {
  vec3 haze, mid, top;        // sky from the horizon up
  vec3 sun, glow;
  vec3 cloud_light, cloud_shadow;
  vec3 sea;                   // the water's colour where it is near
  vec3 coast;                 // far land on the horizon
  vec3 ambient, light;
  vec2 sun_at;
};

const Palette& palette(bool mayhem) {
  static const Palette classic{.haze = {0.80f, 0.88f, 0.92f},
                               .mid = {0.46f, 0.69f, 0.89f},
                               .top = {0.16f, 0.40f, 0.72f},
                               .sun = {1.0f, 0.98f, 0.90f},
                               .glow = {1.0f, 0.92f, 0.70f},
                               .cloud_light = {1.0f, 1.0f, 1.0f},
                               .cloud_shadow = {0.62f, 0.70f, 0.80f},
                               .sea = {0.06f, 0.40f, 0.55f},
                               .coast = {0.52f, 0.62f, 0.70f},
                               .ambient = {0.46f, 0.50f, 0.56f},
                               .light = {1.0f, 0.96f, 0.88f},
                               .sun_at = k_sun_classic};
  static const Palette dusk{.haze = {0.93f, 0.58f, 0.40f},
                            .mid = {0.60f, 0.32f, 0.38f},
                            .top = {0.14f, 0.10f, 0.24f},
                            .sun = {1.0f, 0.86f, 0.55f},
                            .glow = {1.0f, 0.50f, 0.22f},
                            .cloud_light = {0.98f, 0.62f, 0.42f},
                            .cloud_shadow = {0.26f, 0.17f, 0.24f},
                            .sea = {0.10f, 0.20f, 0.28f},
                            .coast = {0.36f, 0.24f, 0.30f},
                            .ambient = {0.44f, 0.36f, 0.38f},
                            .light = {1.0f, 0.72f, 0.52f},
                            .sun_at = k_sun_mayhem};
  return mayhem ? dusk : classic;
}

// --- noise for the painted textures ---------------------------------------------------------

float hash(int x, int y, int seed) {
  auto h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
           static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffffu) / static_cast<float>(0x1000000);
}

int wrap(int i, int period) { return period > 0 ? ((i % period) + period) % period : i; }

// Gradient noise in 0..1; with a period (in lattice cells) along x and y it tiles.
float noise(vec2 p, int seed, int period_x = 0, int period_y = 0) {
  vec2 i = glm::floor(p), f = p - i;
  vec2 s = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
  int x0 = static_cast<int>(i.x), y0 = static_cast<int>(i.y);
  auto dot_grad = [&](int dx, int dy) {
    float a = k_two_pi * hash(wrap(x0 + dx, period_x), wrap(y0 + dy, period_y), seed);
    return std::cos(a) * (f.x - static_cast<float>(dx)) + std::sin(a) * (f.y - static_cast<float>(dy));
  };
  float v = glm::mix(glm::mix(dot_grad(0, 0), dot_grad(1, 0), s.x), glm::mix(dot_grad(0, 1), dot_grad(1, 1), s.x), s.y);
  return std::clamp(0.5f + 0.75f * v, 0.0f, 1.0f);
}

float fbm(vec2 p, int seed, int octaves, int period_x = 0, int period_y = 0) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * noise(p, seed + o * 17, period_x, period_y);
    norm += amp;
    p *= 2.0f;
    period_x *= 2;
    period_y *= 2;
    amp *= 0.5f;
  }
  return sum / norm;
}

float smooth(float a, float b, float x) {
  float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

engine::TexturePtr painted(std::string name, int w, int h, bool repeat,
                           const std::function<vec4(float u, float v)>& fn) {
  auto t = engine::Texture::generate(std::move(name), w, h, [&](float u, float v) {
    return glm::clamp(fn(u, v), vec4(0), vec4(1));
  });
  t->repeat = repeat;
  return t;
}

// The backdrop: the sky's gradient, the sun and its glow, a far coast, and in Mayhem the smoke
// of burning ships standing on the horizon.
engine::TexturePtr sky_texture(bool mayhem) {
  const Palette& pal = palette(mayhem);
  return painted(mayhem ? "battle/sky_mayhem" : "battle/sky_classic", 512, 256, false, [&pal, mayhem](float u, float v) {
    float y = k_sky_bottom + (k_sky_top - k_sky_bottom) * v;
    float h = y / k_sky_span;
    vec3 c = glm::mix(pal.haze, pal.mid, smooth(0.0f, 0.38f, h));
    c = glm::mix(c, pal.top, smooth(0.30f, 1.05f, h));
    // The sun: a bright disc, a close glow and a wide one.
    vec2 d{(u - pal.sun_at.x) * 2 * k_sky_half_width / k_sky_span, h - pal.sun_at.y};
    float r = glm::length(d);
    c += pal.glow * (0.30f * std::exp(-r * 3.0f) + 0.35f * std::exp(-r * 12.0f));
    c = glm::mix(c, pal.sun, smooth(0.040f, 0.030f, r));
    // Islands far off in the haze: a few low humps with ragged ridges.
    float land = -1;
    for (vec3 isle : {vec3(0.22f, 0.05f, 0.045f), vec3(0.31f, 0.022f, 0.03f), vec3(0.47f, 0.03f, 0.02f),
                      vec3(0.79f, 0.035f, 0.03f)}) {
      float x = (u - isle.x) / isle.z;
      land = std::max(land, isle.y * std::exp(-x * x * 2.2f) * (0.75f + 0.5f * fbm({u * 160.0f, 0.5f}, 3, 4)) - 0.004f);
    }
    if (h >= -0.02f && h < land) c = glm::mix(pal.coast, pal.haze, 0.25f + 6.0f * std::max(h, 0.0f));
    if (mayhem) {
      // Columns of smoke from ships burning beyond the horizon, spreading as they rise and
      // leaning with the wind.
      for (vec2 plume : {vec2(0.27f, 0.05f), vec2(0.66f, 0.035f), vec2(0.74f, 0.02f)}) {
        float hh = std::max(h, 0.0f);
        float axis = plume.x + plume.y * std::pow(hh, 1.4f) * 1.6f;
        float width = 0.004f + 0.035f * hh + 0.05f * hh * hh;
        float n = fbm({u * 120.0f, h * 10.0f}, 11, 4);
        float dist = std::abs(u - axis) + (n - 0.5f) * width * 1.2f;
        float a = smooth(width, width * 0.25f, dist) * smooth(0.75f, 0.2f, h) * smooth(-0.005f, 0.01f, h);
        vec3 smoke = glm::mix(vec3(0.12f, 0.09f, 0.11f), pal.glow * 0.55f, 0.35f * smooth(0.3f, 0.8f, n));
        c = glm::mix(c, smoke, 0.85f * a);
      }
    }
    return vec4(c, 1);
  });
}

// Clouds, tiling across: a band of cumulus, lit from above and shadowed below.
engine::TexturePtr cloud_texture(bool mayhem) {
  const Palette& pal = palette(mayhem);
  return painted(mayhem ? "battle/clouds_mayhem" : "battle/clouds_classic", 1024, 256, true, [&pal, mayhem](float u, float v) {
    vec2 p{u * 8.0f, v * 2.0f};
    float n = fbm(p, mayhem ? 41 : 29, 5, 8, 0);
    float below = fbm(p - vec2(0, 0.08f), mayhem ? 41 : 29, 5, 8, 0);
    float band = smooth(0.0f, 0.3f, v) * smooth(1.0f, 0.55f, v);
    float density = smooth(mayhem ? 0.42f : 0.5f, mayhem ? 0.68f : 0.72f, n * (0.55f + 0.6f * band));
    float lit = smooth(-0.05f, 0.12f, n - below);
    vec3 c = glm::mix(pal.cloud_shadow, pal.cloud_light, 0.35f + 0.65f * lit);
    return vec4(c, density * (mayhem ? 0.95f : 0.9f));
  });
}

// The swell, tiling: long crests across with broken, wandering lines; bright where they peak.
engine::TexturePtr sea_texture() {
  return painted("battle/sea", 256, 256, true, [](float u, float v) {
    float n = fbm({u * 8.0f, v * 8.0f}, 5, 4, 8, 8);
    float swell = 0.5f + 0.5f * std::sin(k_two_pi * (3.0f * v + 1.0f * u) + 5.0f * n);
    float chop = 0.5f + 0.5f * std::sin(k_two_pi * (7.0f * v - 2.0f * u) + 3.0f * fbm({u * 16.0f, v * 16.0f}, 9, 3, 16, 16));
    float value = 0.70f + 0.14f * n + 0.10f * std::pow(swell, 3.0f) + 0.06f * chop;
    return vec4(value * 0.94f, value, value, 1);
  });
}

// Glints of light on the crests, for an additive layer that drifts over the swell.
engine::TexturePtr glint_texture() {
  return painted("battle/glints", 256, 256, true, [](float u, float v) {
    float crest = 0.5f + 0.5f * std::sin(k_two_pi * (5.0f * v + 2.0f * u) + 4.0f * fbm({u * 8.0f, v * 8.0f}, 13, 3, 8, 8));
    float n = noise({u * 64.0f, v * 64.0f}, 21, 64, 64);
    float a = smooth(0.80f, 0.97f, std::pow(crest, 6.0f) * n + 0.25f * n * n);
    return vec4(1, 1, 1, a * 0.8f);
  });
}

// The sun's path on the water: short bright dashes across, fading to the path's sides.
engine::TexturePtr sun_path_texture() {
  return painted("battle/sun_path", 64, 256, true, [](float u, float v) {
    float across = std::exp(-std::pow((u - 0.5f) * 3.2f, 2.0f));
    float dashes = fbm({u * 6.0f, v * 96.0f}, 31, 3, 0, 96);
    return vec4(1, 1, 1, smooth(0.45f, 0.8f, dashes * (0.5f + 0.5f * across)) * across);
  });
}

// A soft, lumpy puff for smoke and spray.
engine::TexturePtr puff_texture() {
  auto t = painted("battle/puff", 64, 64, false, [](float u, float v) {
    vec2 p = vec2(u, v) * 2.0f - 1.0f;
    float n = fbm(vec2(u, v) * 6.0f, 51, 3);
    float d = glm::length(p) * (0.85f + 0.35f * n);
    float a = smooth(1.0f, 0.35f, d);
    return vec4(vec3(0.85f + 0.15f * n), a);
  });
  return t;
}

// Registers the painted textures with a renderer that draws, once per world.
void ensure_art(engine::World& w) {
  auto* rs = engine::renderer(w);
  if (rs == nullptr || !rs->draws() || rs->has_texture("battle/puff")) return;
  static const std::vector<engine::TexturePtr> all = {sky_texture(false), sky_texture(true),       cloud_texture(false),
                                                      cloud_texture(true), sea_texture(),          glint_texture(),
                                                      sun_path_texture(),  puff_texture()};
  for (const auto& t : all) rs->add_texture(t);
}

// --- small look-only behaviours ---------------------------------------------------------------

// Slides its renderer's texture on game time, so the swell and the clouds stop when the game is
// paused. The offset stays within 0..1.
class TextureDrift final : public engine::Behaviour {
 public:
  explicit TextureDrift(vec2 per_second) : speed_(per_second) {}
  void update() override {
    offset_ += speed_ * delta_time();
    offset_ -= glm::floor(offset_);
    if (auto* r = object().get<engine::MeshRenderer>()) r->material().texture_offset = offset_;
  }

 private:
  vec2 speed_;
  vec2 offset_{0};
};

// Rocks its object gently, on game time: the submarine riding the swell.
class Sway final : public engine::Behaviour {
 public:
  void start() override { base_ = transform().local_position(); }
  void update() override {
    t_ += delta_time();
    transform().set_local_position(base_ + vec3(0, 0.12f * std::sin(t_ * 0.9f), 0));
    transform().set_local_rotation(engine::math::euler(0.6f * std::sin(t_ * 0.7f), 0, 1.2f * std::sin(t_ * 0.55f)));
  }

 private:
  vec3 base_{0};
  float t_ = 0;
};

// --- meshes -------------------------------------------------------------------------------

Object& part(engine::World& w, Object& parent, const char* name) {
  Object& o = w.create_object(name, &parent);
  o.set_layer(parent.layer());
  return o;
}

engine::MeshRenderer& draw(Object& o, const MeshPtr& mesh, bool transparent = false, bool lit = true) {
  return o.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = mesh, .transparent = transparent, .lit = lit});
}

// A quad standing across the view at depth z, facing the camera, uv 0..1 from its bottom left.
MeshPtr backdrop_quad(const char* name, float half_width, float bottom, float top, float z, float u_repeat) {
  auto m = std::make_shared<engine::Mesh>();
  m->name = name;
  m->positions = {{-half_width, bottom, z}, {-half_width, top, z}, {half_width, top, z}, {half_width, bottom, z}};
  m->uvs = {{0, 0}, {0, 1}, {u_repeat, 1}, {u_repeat, 0}};
  m->indices = {0, 1, 2, 0, 2, 3};
  return m;
}

// The sea: a grid from just behind the camera to past the backdrop. Near the camera the water is
// clear enough to show the submarine under it; towards the lanes it thickens to opaque. Texture
// coordinates follow world units, so the swell keeps its size everywhere.
MeshPtr sea_mesh(float tile) {
  auto m = std::make_shared<engine::Mesh>();
  m->name = "sea";
  constexpr int nx = 8, nz = 24;
  constexpr float x0 = -1400, x1 = 1400, z0 = 12, z1 = 880;
  for (int j = 0; j <= nz; ++j) {
    // Rows closer together near the camera, where the clearness changes.
    float t = static_cast<float>(j) / nz;
    float z = z0 + (z1 - z0) * t * t;
    float alpha = 0.46f + 0.54f * smooth(30.0f, 140.0f, z);
    for (int i = 0; i <= nx; ++i) {
      float x = x0 + (x1 - x0) * static_cast<float>(i) / nx;
      m->positions.push_back({x, 0, z});
      m->uvs.push_back(vec2(x, z) / tile);
      m->colors.push_back({1, 1, 1, alpha});
    }
  }
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      auto a = static_cast<std::uint32_t>(j * (nx + 1) + i), b = a + nx + 1, c = b + 1, d = a + 1;
      m->indices.insert(m->indices.end(), {a, b, c, a, c, d});
    }
  return m;
}

// A veil of haze standing over the horizon, so the sea's far edge melts into the sky.
MeshPtr haze_mesh(vec3 haze) {
  auto m = std::make_shared<engine::Mesh>();
  m->name = "horizon_haze";
  constexpr float z = k_sky_z - 40, bottom = -16, mid = 2, top = 70;
  for (float y : {bottom, mid, top})
    for (float x : {-k_sky_half_width, k_sky_half_width}) {
      m->positions.push_back({x, y, z});
      m->colors.push_back(vec4(haze, y == top ? 0.0f : y == mid ? 0.85f : 0.95f));
    }
  m->uvs.assign(m->positions.size(), vec2(0.5f));
  // Rows: 0-1 bottom, 2-3 middle, 4-5 top; left then right.
  m->indices = {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3};
  return m;
}

MeshPtr seabed_mesh() {
  static MeshPtr m = MeshBuilder().plane({2800, 900}, 1, vec4(1)).build("seabed");
  return m;
}

// The sun's path: a strip on the water from near the camera to the horizon under the sun.
MeshPtr sun_path_mesh(float sun_x) {
  auto m = std::make_shared<engine::Mesh>();
  m->name = "sun_path";
  constexpr float z_near = 60, z_far = 870, eye_z = 19.92f;
  auto x_at = [&](float z) { return sun_x * (z - eye_z) / (k_sky_z - eye_z); };
  float wn = 7, wf = 110;
  m->positions = {{x_at(z_near) - wn, 0.02f, z_near}, {x_at(z_far) - wf, 0.02f, z_far},
                  {x_at(z_far) + wf, 0.02f, z_far},   {x_at(z_near) + wn, 0.02f, z_near}};
  m->uvs = {{0, 0}, {0, 6}, {1, 6}, {1, 0}};
  m->colors = {{1, 1, 1, 0.25f}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 0.25f}};
  m->indices = {0, 1, 2, 0, 2, 3};
  return m;
}

MeshPtr submarine_mesh() {
  // Bow towards +z, into the scene; the hull's top catches the light through the water.
  static MeshPtr m = [] {
    MeshBuilder b;
    b.cylinder(1.6f, 15.0f, 14, k_hull_dark, {.rotation = engine::math::euler(90, 0, 0)})
        .sphere(1.6f, 5, 14, k_hull_dark, {.position = {0, 0, 7.5f}})
        .cone(1.6f, 5.5f, 14, k_hull_dark, {.position = {0, 0, -10.25f}, .rotation = engine::math::euler(-90, 0, 0)})
        // The casing along the deck and the sail with its planes.
        .box({1.1f, 0.35f, 13.0f}, k_casing, {.position = {0, 1.55f, 0.5f}})
        .tapered_box({1.3f, 2.6f, 4.6f}, {0.75f, 0.7f}, k_casing, {.position = {0, 2.9f, 3.2f}})
        .box({3.8f, 0.14f, 1.1f}, k_casing, {.position = {0, 3.3f, 3.6f}})
        .box({0.16f, 1.5f, 0.16f}, k_steel, {.position = {-0.2f, 4.8f, 3.0f}})
        .box({0.12f, 1.0f, 0.12f}, k_steel, {.position = {0.25f, 4.6f, 2.4f}})
        // The stern's cross of planes and the screw.
        .box({5.2f, 0.14f, 1.5f}, k_casing, {.position = {0, 0, -9.2f}})
        .box({0.14f, 4.4f, 1.5f}, k_casing, {.position = {0, 0, -9.2f}})
        .cylinder(0.9f, 0.25f, 7, {0.55f, 0.45f, 0.25f, 1}, {.position = {0, 0, -13.1f}, .rotation = engine::math::euler(90, 0, 0)});
    return b.build("player_submarine");
  }();
  return m;
}

// Sonar green lamps along the sail and the deck, unlit so they glow through the water.
MeshPtr submarine_lamps() {
  vec4 lamp{k_sonar.r, k_sonar.g, k_sonar.b, 0.7f};
  static MeshPtr m = MeshBuilder()
                         .box({0.3f, 0.3f, 0.3f}, lamp, {.position = {-0.62f, 3.6f, 4.6f}})
                         .box({0.3f, 0.3f, 0.3f}, lamp, {.position = {0.62f, 3.6f, 4.6f}})
                         .box({0.16f, 0.06f, 6.0f}, lamp * vec4(1, 1, 1, 0.5f), {.position = {0, 1.76f, -3.0f}})
                         .build("player_submarine_lamps");
  return m;
}

MeshPtr arrow_mesh() {
  // Lies flat, pointing along -z: the arrow looks at the target and is then turned around, so
  // -z is where the torpedo will run. Its origin, where torpedoes leave, is at the tail.
  static MeshPtr m = [] {
    MeshBuilder b;
    vec4 core{k_sonar.r, k_sonar.g, k_sonar.b, 0.6f}, glow{k_sonar.r, k_sonar.g, k_sonar.b, 0.22f};
    // Dashes that grow towards the head, then the head with its halo.
    for (int i = 0; i < 4; ++i) {
      float z = -2.0f - 1.8f * static_cast<float>(i), w = 0.12f + 0.03f * static_cast<float>(i);
      b.quad({-w, 0, z}, {-w, 0, z - 1.0f}, {w, 0, z - 1.0f}, {w, 0, z}, core * vec4(1, 1, 1, 0.35f + 0.15f * static_cast<float>(i)));
    }
    b.triangle({-1.0f, 0, -9.4f}, {0, 0, -12.2f}, {1.0f, 0, -9.4f}, core);
    b.triangle({-1.6f, 0, -9.0f}, {0, 0, -13.0f}, {1.6f, 0, -9.0f}, glow);
    return b.build("aiming_arrow");
  }();
  return m;
}

MeshPtr torpedo_mesh() {
  // Runs along its local +x; its local z points down (it is turned to face the sea floor with its
  // heading sideways), so the fins stand along y and z.
  static MeshPtr m = MeshBuilder()
                         .cylinder(0.32f, 4.6f, 10, {0.72f, 0.74f, 0.76f, 1}, {.rotation = engine::math::euler(0, 0, 90)})
                         .sphere(0.32f, 4, 10, {0.82f, 0.22f, 0.16f, 1}, {.position = {2.3f, 0, 0}})
                         .cone(0.32f, 1.1f, 10, {0.55f, 0.58f, 0.6f, 1}, {.position = {-2.85f, 0, 0}, .rotation = engine::math::euler(0, 0, 90)})
                         .box({0.9f, 1.1f, 0.08f}, k_dark, {.position = {-2.9f, 0, 0}})
                         .box({0.9f, 0.08f, 1.1f}, k_dark, {.position = {-2.9f, 0, 0}})
                         .cylinder(0.28f, 0.12f, 6, {0.7f, 0.55f, 0.25f, 1}, {.position = {-3.5f, 0, 0}, .rotation = engine::math::euler(0, 0, 90)})
                         .build("torpedo");
  return m;
}

// --- particle effects -------------------------------------------------------------------------

engine::ParticleSystemDesc burst_desc(vec4 from, vec4 to, float size, float speed, float life) {
  return engine::ParticleSystemDesc{.max_particles = 80, .duration = 0.1f, .looping = false,
                                    .play_on_enable = true, .emission_rate = 0, .lifetime_min = life * 0.6f,
                                    .lifetime_max = life, .speed_min = speed * 0.4f, .speed_max = speed,
                                    .min_size = size * 0.6f, .max_size = size, .start_color = from,
                                    .start_color_alt = to, .shape = engine::ParticleShape::Sphere,
                                    .shape_radius = size * 0.3f, .gravity = 2, .drag = 1.5f,
                                    .size_start = 0.6f, .size_end = 1.8f, .color_end = {1, 1, 1, 0},
                                    .blend = engine::Blend::Additive};
}

// Smoke that rises and spreads: dark, soft and slow.
engine::ParticleSystemDesc smoke_desc(int count, vec4 colour, float size, float life) {
  auto d = burst_desc(colour, colour * vec4(1.4f, 1.4f, 1.4f, 0.8f), size, 3.0f, life);
  d.max_particles = count;
  d.blend = engine::Blend::Alpha;
  d.texture = "battle/puff";
  d.gravity = -1.8f;
  d.drag = 1.2f;
  d.size_start = 0.5f;
  d.size_end = 2.6f;
  d.color_end = {1, 1, 1, 0};
  return d;
}

// White water thrown up: a column, its spray and the foam it leaves.
void white_water(engine::World& w, Object& root, float scale, int column) {
  auto c = burst_desc({0.95f, 0.98f, 1, 0.95f}, {0.75f, 0.88f, 0.95f, 0.85f}, 2.4f * scale, 15 * scale, 1.7f);
  c.max_particles = column;
  c.shape = engine::ParticleShape::Cone;
  c.shape_angle = 14;
  c.shape_radius = 0.8f * scale;
  c.gravity = 14;
  c.drag = 0.4f;
  c.size_end = 2.2f;
  c.blend = engine::Blend::Alpha;
  c.texture = "battle/puff";
  root.add<engine::ParticleSystem>(c);

  Object& spray = part(w, root, "Spray");
  auto s = burst_desc({1, 1, 1, 0.9f}, {0.8f, 0.9f, 1, 0.8f}, 0.9f * scale, 9 * scale, 1.1f);
  s.max_particles = column / 2 + 4;
  s.shape = engine::ParticleShape::Cone;
  s.shape_angle = 70;
  s.gravity = 10;
  s.drag = 0.6f;
  s.size_end = 1.2f;
  s.blend = engine::Blend::Alpha;
  spray.add<engine::ParticleSystem>(s);

  Object& foam = part(w, root, "Foam");
  auto f = burst_desc({0.9f, 0.96f, 1, 0.55f}, {0.8f, 0.9f, 0.95f, 0.45f}, 3.0f * scale, 1.2f * scale, 3.0f);
  f.max_particles = 10;
  f.gravity = 0;
  f.random_velocity = {1.5f, 0, 1.5f};
  f.size_start = 0.8f;
  f.size_end = 2.4f;
  f.blend = engine::Blend::Alpha;
  f.texture = "battle/puff";
  foam.add<engine::ParticleSystem>(f);
}

}  // namespace

void dress_battle(engine::World& w, bool mayhem) {
  ensure_art(w);
  const Palette& pal = palette(mayhem);
  if (auto* r = w.system<engine::RenderSystem>()) {
    auto& env = r->environment();
    env.ambient = pal.ambient;
    env.fog = true;
    env.fog_color = pal.haze;
    env.fog_start = 70;
    env.fog_end = 560;
  }
  Object& sun = w.create_object("Sun");
  // From behind the viewer's shoulder, high in Classic and low in Mayhem's dusk.
  sun.transform().set_rotation(mayhem ? engine::math::euler(22, 20, 0) : engine::math::euler(48, -25, 0));
  sun.add<engine::Light>(engine::LightDesc{.color = pal.light, .intensity = mayhem ? 0.9f : 1.0f});

  Object& sky = w.create_object("Sky");
  static MeshPtr sky_quad = backdrop_quad("sky", k_sky_half_width, k_sky_bottom, k_sky_top, k_sky_z, 1);
  auto& sr = sky.add<engine::MeshRenderer>(engine::MeshRendererDesc{
      .mesh = sky_quad, .texture = mayhem ? "battle/sky_mayhem" : "battle/sky_classic", .lit = false});
  sr.material().fog = false;
  sr.material().double_sided = true;

  Object& clouds = w.create_object("Clouds");
  static MeshPtr cloud_quad = backdrop_quad("clouds", k_sky_half_width, 6, 300, k_sky_z - 10, 2);
  auto& cr = clouds.add<engine::MeshRenderer>(engine::MeshRendererDesc{
      .mesh = cloud_quad, .texture = mayhem ? "battle/clouds_mayhem" : "battle/clouds_classic", .transparent = true,
      .lit = false});
  cr.material().fog = false;
  cr.material().double_sided = true;
  cr.set_sorting_order(-10);  // behind everything else that blends
  clouds.add<TextureDrift>(vec2(mayhem ? 0.004f : 0.0025f, 0));

  Object& haze = w.create_object("HorizonHaze");
  static MeshPtr haze_classic = haze_mesh(palette(false).haze), haze_mayhem = haze_mesh(palette(true).haze);
  auto& hr = haze.add<engine::MeshRenderer>(engine::MeshRendererDesc{
      .mesh = mayhem ? haze_mayhem : haze_classic, .transparent = true, .lit = false});
  hr.material().fog = false;
  hr.material().double_sided = true;
  hr.set_sorting_order(-2);  // over the sea and its glints
}

void sea_surface(engine::World& w, Object& sea) {
  ensure_art(w);
  bool mayhem = w.scene_name() == "gamesceneMayhem";
  const Palette& pal = palette(mayhem);
  static MeshPtr water = sea_mesh(36);
  auto& r = sea.add<engine::MeshRenderer>(engine::MeshRendererDesc{
      .mesh = water, .color = vec4(pal.sea * 1.35f, 1), .texture = "battle/sea", .transparent = true, .lit = false});
  r.set_sorting_order(-5);
  sea.add<TextureDrift>(vec2(0.004f, 0.035f));

  Object& glints = part(w, sea, "Glints");
  glints.transform().set_local_position({0, 0.01f, 0});
  auto& g = glints.add<engine::MeshRenderer>(engine::MeshRendererDesc{
      .mesh = water, .color = vec4(pal.glow * (mayhem ? 0.5f : 0.4f), 1), .texture = "battle/glints",
      .transparent = true, .lit = false});
  g.material().blend = engine::Blend::Additive;
  g.material().texture_scale = {2.5f, 2.5f};
  g.set_sorting_order(-4);
  glints.add<TextureDrift>(vec2(-0.011f, 0.05f));

  Object& path = part(w, sea, "SunPath");
  static MeshPtr path_classic = sun_path_mesh((k_sun_classic.x - 0.5f) * 2 * k_sky_half_width);
  static MeshPtr path_mayhem = sun_path_mesh((k_sun_mayhem.x - 0.5f) * 2 * k_sky_half_width);
  auto& p = path.add<engine::MeshRenderer>(engine::MeshRendererDesc{
      .mesh = mayhem ? path_mayhem : path_classic, .color = vec4(pal.glow * (mayhem ? 0.9f : 0.7f), 1),
      .texture = "battle/sun_path", .transparent = true, .lit = false});
  p.material().blend = engine::Blend::Additive;
  p.material().fog = false;
  p.set_sorting_order(-3);
  path.add<TextureDrift>(vec2(0, -0.08f));

  // The deep below: what the water shows where it is clear and nothing lies under it.
  Object& bed = w.create_object("Seabed");
  bed.transform().set_position({0, -34, 440});
  auto& b = bed.add<engine::MeshRenderer>(engine::MeshRendererDesc{
      .mesh = seabed_mesh(), .color = mayhem ? vec4(0.03f, 0.06f, 0.09f, 1) : vec4(0.02f, 0.12f, 0.17f, 1), .lit = false});
  b.material().fog = false;
}

void player_submarine(engine::World& w, Object& sub) {
  ensure_art(w);
  Object& hull = part(w, sub, "Hull");
  draw(hull, submarine_mesh());
  Object& lamps = part(w, hull, "Lamps");
  auto& l = draw(lamps, submarine_lamps(), true, false);
  l.material().blend = engine::Blend::Additive;
  l.material().fog = false;
  hull.add<Sway>();

  // A thin stream of bubbles from the sail.
  Object& bubbles = part(w, hull, "Bubbles");
  bubbles.transform().set_local_position({0, 4.2f, 2.2f});
  bubbles.add<engine::ParticleSystem>(engine::ParticleSystemDesc{
      .max_particles = 24, .emission_rate = 6, .lifetime_min = 1.4f, .lifetime_max = 2.2f, .speed_min = 1.0f,
      .speed_max = 1.8f, .min_size = 0.15f, .max_size = 0.35f, .start_color = {0.8f, 1, 0.95f, 0.6f},
      .start_color_alt = {0.6f, 0.9f, 1, 0.4f}, .shape_angle = 10, .shape_radius = 0.4f,
      .random_velocity = {0.2f, 0, 0.2f}, .size_start = 0.6f, .size_end = 1.3f});
}

void aiming_arrow(engine::World& w, Object& arrow) {
  ensure_art(w);
  // Straight ahead until the first aim.
  arrow.transform().set_rotation(engine::math::euler(0, 180, 0));
  auto& r = draw(arrow, arrow_mesh(), true, false);
  r.material().blend = engine::Blend::Additive;
  r.material().fog = false;
  r.material().double_sided = true;
  r.set_sorting_order(5);
}

void torpedo(engine::World& w, Object& root) {
  ensure_art(w);
  Object& model = part(w, root, "Model");
  draw(model, torpedo_mesh());
  // The wake: foam on the surface above the tail, left behind as the torpedo runs.
  Object& wake = part(w, root, "Wake");
  wake.transform().set_local_position({-3.2f, 0, -0.6f});
  wake.add<engine::ParticleSystem>(engine::ParticleSystemDesc{
      .max_particles = 90, .emission_rate = 36, .lifetime_min = 1.6f, .lifetime_max = 2.4f, .speed_min = 0.1f,
      .speed_max = 0.4f, .min_size = 0.5f, .max_size = 0.9f, .start_color = {0.95f, 0.98f, 1, 0.7f},
      .start_color_alt = {0.8f, 0.92f, 1, 0.5f}, .shape = engine::ParticleShape::Sphere, .shape_radius = 0.2f,
      .random_velocity = {0.3f, 0.05f, 0.3f}, .size_start = 0.6f, .size_end = 2.6f, .texture = "battle/puff"});
  Object& bubbles = part(w, root, "Bubbles");
  bubbles.transform().set_local_position({-3.6f, 0, 0});
  bubbles.add<engine::ParticleSystem>(engine::ParticleSystemDesc{
      .max_particles = 40, .emission_rate = 24, .lifetime_min = 0.6f, .lifetime_max = 1.0f, .speed_min = 0.3f,
      .speed_max = 0.8f, .min_size = 0.12f, .max_size = 0.25f, .start_color = {0.85f, 1, 1, 0.7f},
      .start_color_alt = {0.7f, 0.9f, 1, 0.5f}, .shape = engine::ParticleShape::Sphere, .shape_radius = 0.2f,
      .world_velocity = {0, 1.2f, 0}, .size_end = 1.4f});
}

void water_burst(engine::World& w, Object& root) {
  ensure_art(w);
  white_water(w, root, 1.5f, 40);
}

void fireball(engine::World& w, Object& root) {
  ensure_art(w);
  auto core = burst_desc({1, 0.82f, 0.4f, 1}, {1, 0.42f, 0.12f, 1}, 6.0f, 14, 1.0f);
  core.max_particles = 30;
  core.drag = 2.5f;
  core.gravity = -2;
  core.color_end = {1, 0.3f, 0.1f, 0};
  core.sorting_order = 1;  // the fire glows through its own smoke
  root.add<engine::ParticleSystem>(core);

  Object& smoke = part(w, root, "Smoke");
  auto s = smoke_desc(24, {0.16f, 0.14f, 0.13f, 0.85f}, 7.0f, 3.6f);
  s.emission_rate = 14;
  s.duration = 1.2f;
  smoke.add<engine::ParticleSystem>(s);

  Object& sparks = part(w, root, "Sparks");
  auto k = burst_desc({1, 0.9f, 0.6f, 1}, {1, 0.6f, 0.2f, 1}, 0.8f, 26, 1.2f);
  k.max_particles = 28;
  k.shape = engine::ParticleShape::Cone;
  k.shape_angle = 55;
  k.gravity = 16;
  k.drag = 0.4f;
  k.size_end = 0.4f;
  k.sorting_order = 1;
  sparks.add<engine::ParticleSystem>(k);

  Object& splash = part(w, root, "Splash");
  white_water(w, splash, 1.1f, 18);
}

void flak_burst(engine::World& w, Object& root) {
  ensure_art(w);
  root.add<engine::ParticleSystem>(smoke_desc(14, {0.12f, 0.12f, 0.13f, 0.9f}, 4.0f, 2.2f));
  Object& flash = part(w, root, "Flash");
  auto f = burst_desc({1, 0.92f, 0.6f, 1}, {1, 0.6f, 0.25f, 1}, 5.0f, 2, 0.25f);
  f.max_particles = 6;
  flash.add<engine::ParticleSystem>(f);
  Object& sparks = part(w, root, "Sparks");
  auto k = burst_desc({1, 0.85f, 0.5f, 1}, {1, 0.55f, 0.2f, 1}, 0.5f, 14, 0.7f);
  k.max_particles = 12;
  k.gravity = 6;
  k.size_end = 0.5f;
  sparks.add<engine::ParticleSystem>(k);
}

void tracer(engine::World& w, Object& root) {
  static MeshPtr m = MeshBuilder().box({0.16f, 0.16f, 1.6f}, {1, 0.85f, 0.45f, 1}).build("tracer");
  Object& model = part(w, root, "Model");
  auto& r = draw(model, m, true, false);
  r.material().blend = engine::Blend::Additive;
  r.material().fog = false;
}

}  // namespace content::look

// The battle's painted textures: the sky with its sun and far coast, the clouds, the swell and
// its glints, the sun's path on the water, and the puff that smoke and spray are made of. Each is
// painted once per machine (then read from the data folder's cache) and registered only with a
// renderer that draws, when a battle that shows it loads.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "content/art_cache.h"
#include "content/battle_palette.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "game/battle/names.h"

namespace content::look {

namespace {

using glm::vec2;
using glm::vec3;
using glm::vec4;

constexpr float k_two_pi = 6.28318531f;

// --- noise for the painted textures ---------------------------------------------------------

float hash(int x, int y, int seed) {
  auto h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
           static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffffu) / static_cast<float>(0x1000000);
}

const char* sky_name(bool mayhem) { return mayhem ? "battle/sky_mayhem" : "battle/sky_classic"; }
const char* clouds_name(bool mayhem) { return mayhem ? "battle/clouds_mayhem" : "battle/clouds_classic"; }

int wrap(int i, int period) { return period > 0 ? ((i % period) + period) % period : i; }

// The gradients at the four corners of one lattice cell of one noise. Neighbouring texels fall in
// the same cells, so each thread remembers the cells it met last: working out the gradients' angles
// was most of the cost of painting.
struct Cell {
  int x = std::numeric_limits<int>::min(), y = 0, seed = 0, period_x = 0, period_y = 0;
  float cos[4] = {}, sin[4] = {};
};
constexpr std::size_t k_remembered_cells = 8192;

const Cell& cell(int x0, int y0, int seed, int period_x, int period_y) {
  thread_local std::unique_ptr<Cell[]> cells;
  if (!cells) cells = std::make_unique<Cell[]>(k_remembered_cells);
  std::uint32_t h = static_cast<std::uint32_t>(x0) * 0x9e3779b1u ^ static_cast<std::uint32_t>(y0) * 0x85ebca77u ^
                    static_cast<std::uint32_t>(seed) * 0xc2b2ae3du;
  h ^= h >> 15;
  Cell& c = cells[h & (k_remembered_cells - 1)];
  if (c.x == x0 && c.y == y0 && c.seed == seed && c.period_x == period_x && c.period_y == period_y) return c;
  c.x = x0;
  c.y = y0;
  c.seed = seed;
  c.period_x = period_x;
  c.period_y = period_y;
  for (int k = 0; k < 4; ++k) {
    float a = k_two_pi * hash(wrap(x0 + (k & 1), period_x), wrap(y0 + (k >> 1), period_y), seed);
    c.cos[k] = std::cos(a);
    c.sin[k] = std::sin(a);
  }
  return c;
}

// Gradient noise in 0..1; with a period (in lattice cells) along x and y it tiles.
float noise(vec2 p, int seed, int period_x = 0, int period_y = 0) {
  vec2 i = glm::floor(p), f = p - i;
  vec2 s = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
  const Cell& c = cell(static_cast<int>(i.x), static_cast<int>(i.y), seed, period_x, period_y);
  auto dot_grad = [&](int dx, int dy) {
    int k = dx + 2 * dy;
    return c.cos[k] * (f.x - static_cast<float>(dx)) + c.sin[k] * (f.y - static_cast<float>(dy));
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

// A picture of the battle, from the data folder's cache when it holds it, else painted. `version`
// is the painter's: raise it when a change to the painter changes the picture.
engine::TexturePtr painted(const art_cache::Store& w, std::string name, int width, int height, bool repeat, std::uint32_t version,
                           std::string inputs, const std::function<vec4(float u, float v)>& fn, bool mipmaps = true) {
  return art_cache::texture(w,
                            {.name = std::move(name), .width = width, .height = height, .version = version,
                             .inputs = std::move(inputs), .repeat = repeat, .mipmaps = mipmaps},
                            [&](float u, float v) { return glm::clamp(fn(u, v), vec4(0), vec4(1)); });
}

// The backdrop: the sky's gradient, the sun and its glow, a far coast, and in Mayhem the smoke
// of burning ships standing on the horizon.
engine::TexturePtr sky_texture(const art_cache::Store& w, bool mayhem) {
  const Palette& pal = palette(mayhem);
  return painted(w, sky_name(mayhem), 512, 256, false, 1, art_cache::inputs_of(pal), [&pal, mayhem](float su, float sv) {
    // Painted for the backdrop the camera carries: each texel shows the far sky behind it.
    vec2 at = backdrop_to_sky(su, sv);
    float u = 0.5f + at.x / (2 * k_sky_half_width);
    float y = at.y;
    float h = y / k_sky_span;
    vec3 c = glm::mix(pal.haze, pal.mid, smooth(0.0f, 0.38f, h));
    c = glm::mix(c, pal.top, smooth(0.30f, 1.05f, h));
    // The sun: a bright disc, a close glow and a wide one.
    vec2 d{(u - pal.sun_at.x) * 2 * k_sky_half_width / k_sky_span, h - pal.sun_at.y};
    float r = glm::length(d);
    c += pal.glow * (0.30f * std::exp(-r * 3.0f) + 0.35f * std::exp(-r * 12.0f));
    c = glm::mix(c, pal.sun, smooth(0.040f, 0.030f, r));
    // Islands far off in the haze: a few low humps with ragged ridges.
    // None stands higher than 0.0585 of the span (the tallest hump, its ridge at most 1.25).
    if (h >= -0.02f && h < 0.06f) {
      float land = -1;
      const float ridge = 0.75f + 0.5f * fbm({u * 160.0f, 0.5f}, 3, 4);
      for (vec3 isle : {vec3(0.22f, 0.05f, 0.045f), vec3(0.31f, 0.022f, 0.03f), vec3(0.47f, 0.03f, 0.02f),
                        vec3(0.79f, 0.035f, 0.03f)}) {
        float x = (u - isle.x) / isle.z;
        land = std::max(land, isle.y * std::exp(-x * x * 2.2f) * ridge - 0.004f);
      }
      if (h < land) c = glm::mix(pal.coast, pal.haze, 0.25f + 6.0f * std::max(h, 0.0f));
    }
    // Outside these heights the smoke is not seen.
    if (mayhem && h > -0.005f && h < 0.75f) {
      // Columns of smoke from ships burning beyond the horizon, spreading as they rise and
      // leaning with the wind.
      float n = -1;  // the smoke's ragged edge, worked out only where a column may reach
      for (vec2 plume : {vec2(0.27f, 0.05f), vec2(0.66f, 0.035f), vec2(0.74f, 0.02f)}) {
        float hh = std::max(h, 0.0f);
        float axis = plume.x + plume.y * std::pow(hh, 1.4f) * 1.6f;
        float width = 0.004f + 0.035f * hh + 0.05f * hh * hh;
        // The edge wanders by at most 0.6 of the width: further out, none of this column.
        if (std::abs(u - axis) >= 1.7f * width) continue;
        if (n < 0) n = fbm({u * 120.0f, h * 10.0f}, 11, 4);
        float dist = std::abs(u - axis) + (n - 0.5f) * width * 1.2f;
        float a = smooth(width, width * 0.25f, dist) * smooth(0.75f, 0.2f, h) * smooth(-0.005f, 0.01f, h);
        vec3 smoke = glm::mix(vec3(0.12f, 0.09f, 0.11f), pal.glow * 0.55f, 0.35f * smooth(0.3f, 0.8f, n));
        c = glm::mix(c, smoke, 0.85f * a);
      }
    }
    return vec4(c, 1);
  }, false);
}

// Clouds, tiling across: a band of cumulus, lit from above and shadowed below.
engine::TexturePtr cloud_texture(const art_cache::Store& w, bool mayhem) {
  const Palette& pal = palette(mayhem);
  return painted(w, clouds_name(mayhem), 1024, 256, true, 1, art_cache::inputs_of(pal), [&pal, mayhem](float u, float v) {
    vec2 p{u * 8.0f, v * 2.0f};
    float n = fbm(p, mayhem ? 41 : 29, 5, 8, 0);
    float below = fbm(p - vec2(0, 0.08f), mayhem ? 41 : 29, 5, 8, 0);
    float band = smooth(0.0f, 0.3f, v) * smooth(1.0f, 0.55f, v);
    float density = smooth(mayhem ? 0.42f : 0.5f, mayhem ? 0.68f : 0.72f, n * (0.55f + 0.6f * band));
    float lit = smooth(-0.05f, 0.12f, n - below);
    vec3 c = glm::mix(pal.cloud_shadow, pal.cloud_light, 0.35f + 0.65f * lit);
    return vec4(c, density * (mayhem ? 0.95f : 0.9f));
  }, false);
}

// The swell, tiling: long crests across with broken, wandering lines; bright where they peak.
engine::TexturePtr sea_texture(const art_cache::Store& w) {
  return painted(w, "battle/sea", 256, 256, true, 1, {}, [](float u, float v) {
    float n = fbm({u * 8.0f, v * 8.0f}, 5, 4, 8, 8);
    float swell = 0.5f + 0.5f * std::sin(k_two_pi * (3.0f * v + 1.0f * u) + 5.0f * n);
    float chop = 0.5f + 0.5f * std::sin(k_two_pi * (7.0f * v - 2.0f * u) + 3.0f * fbm({u * 16.0f, v * 16.0f}, 9, 3, 16, 16));
    float value = 0.70f + 0.14f * n + 0.10f * std::pow(swell, 3.0f) + 0.06f * chop;
    return vec4(value * 0.94f, value, value, 1);
  });
}

// Glints of light on the crests, for an additive layer that drifts over the swell.
engine::TexturePtr glint_texture(const art_cache::Store& w) {
  return painted(w, "battle/glints", 256, 256, true, 1, {}, [](float u, float v) {
    float crest = 0.5f + 0.5f * std::sin(k_two_pi * (5.0f * v + 2.0f * u) + 4.0f * fbm({u * 8.0f, v * 8.0f}, 13, 3, 8, 8));
    float n = noise({u * 64.0f, v * 64.0f}, 21, 64, 64);
    float a = smooth(0.80f, 0.97f, std::pow(crest, 6.0f) * n + 0.25f * n * n);
    return vec4(1, 1, 1, a * 0.8f);
  });
}

// The sun's path on the water: short bright dashes across, fading to the path's sides.
engine::TexturePtr sun_path_texture(const art_cache::Store& w) {
  return painted(w, "battle/sun_path", 64, 256, true, 1, {}, [](float u, float v) {
    float across = std::exp(-std::pow((u - 0.5f) * 3.2f, 2.0f));
    float dashes = fbm({u * 6.0f, v * 96.0f}, 31, 3, 0, 96);
    return vec4(1, 1, 1, smooth(0.45f, 0.8f, dashes * (0.5f + 0.5f * across)) * across);
  });
}

// A soft, lumpy puff for smoke and spray.
engine::TexturePtr puff_texture(const art_cache::Store& w) {
  auto t = painted(w, "battle/puff", 64, 64, false, 1, {}, [](float u, float v) {
    vec2 p = vec2(u, v) * 2.0f - 1.0f;
    float n = fbm(vec2(u, v) * 6.0f, 51, 3);
    float d = glm::length(p) * (0.85f + 0.35f * n);
    float a = smooth(1.0f, 0.35f, d);
    return vec4(vec3(0.85f + 0.15f * n), a);
  }, false);
  return t;
}

}  // namespace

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

float smooth(float a, float b, float x) {
  float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

void ensure_art(engine::World& w) {
  auto* rs = engine::renderer(w);
  // Asked for by every spawn of a torpedo or an effect: once the mode's sky is in, nothing to do.
  const bool mayhem = w.scene_name() == battle::names::gamesceneMayhem;
  if (rs == nullptr || !rs->draws() || rs->has_texture(sky_name(mayhem))) return;
  // Only this mode's sky and clouds: the other mode's are made when its battle loads.
  const art_cache::Store store = art_cache::store_of(w);
  for (const engine::TexturePtr& t : {sky_texture(store, mayhem), cloud_texture(store, mayhem), sea_texture(store),
                                      glint_texture(store), sun_path_texture(store), puff_texture(store)})
    rs->add_texture(t);
}

void paint_battle_art(const art_cache::Store& store) {
  for (bool mayhem : {false, true}) {
    sky_texture(store, mayhem);
    cloud_texture(store, mayhem);
  }
  sea_texture(store);
  glint_texture(store);
  sun_path_texture(store);
  puff_texture(store);
}

glm::vec2 backdrop_to_sky(float u, float v) {
  constexpr float w = 1024, h = 768, bottom = 200;
  float t = std::tan(glm::radians(k_camera_fov) * 0.5f);
  float nx = 2 * u - 1, ny = 2 * (bottom + (h - bottom) * v) / h - 1;
  float p = glm::radians(k_camera_pitch);
  // The ray through the pixel, the lens turned down by the pitch.
  vec3 d{nx * t * (w / h), ny * t * std::cos(p) - std::sin(p), ny * t * std::sin(p) + std::cos(p)};
  float s = (k_sky_z - k_camera_at.z) / d.z;
  return {d.x * s, k_camera_at.y + d.y * s};
}

}  // namespace content::look

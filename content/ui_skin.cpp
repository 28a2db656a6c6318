#include "content/ui_skin.h"

#include "content/paint.h"

#include "content/art_cache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/atlas.h"

namespace content::ui_skin {

namespace {

using namespace content::paint;
// The painting coverage, not this file's fill() that registers the pictures.
using content::paint::fill;









// Transparent texels take the colour of an opaque neighbour, so that filtering and mipmaps fade
// an edge out in its own colour rather than through black.
void bleed(engine::Texture& t) {
  std::vector<std::uint8_t> next = t.rgba;
  for (int pass = 0; pass < 4; ++pass) {
    bool changed = false;
    for (int y = 0; y < t.height; ++y)
      for (int x = 0; x < t.width; ++x) {
        std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(x)) * 4;
        if (t.rgba[i + 3] != 0 || (t.rgba[i] | t.rgba[i + 1] | t.rgba[i + 2]) != 0) continue;
        int sum[3] = {0, 0, 0}, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= t.width || ny >= t.height) continue;
            std::size_t j = (static_cast<std::size_t>(ny) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(nx)) * 4;
            if ((t.rgba[j] | t.rgba[j + 1] | t.rgba[j + 2] | t.rgba[j + 3]) == 0) continue;
            for (int k = 0; k < 3; ++k) sum[k] += t.rgba[j + static_cast<std::size_t>(k)];
            ++n;
          }
        if (n == 0) continue;
        for (int k = 0; k < 3; ++k) next[i + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(sum[k] / n);
        changed = true;
      }
    t.rgba = next;
    if (!changed) break;
  }
}

// Raise this when a change to any painter here changes what it paints: the pictures kept in the
// data folder's cache are then painted again.
constexpr std::uint32_t k_paint_version = 1;

engine::TexturePtr paint(const art_cache::Store& store, const std::string& name, int w, int h, const Painter& painter) {
  vec2 size{static_cast<float>(w), static_cast<float>(h)};
  return art_cache::texture(
      store, {.name = name, .width = w, .height = h, .version = k_paint_version, .repeat = false},
      [&](float u, float v) { return glm::clamp(painter(vec2(u, v) * size - size * 0.5f, size), vec4(0), vec4(1)); },
      bleed);
}

// --- the pictures ------------------------------------------------------------------------

// A dark glass panel in a thin brass frame.
vec4 panel(vec2 p, vec2 size) {
  vec2 half = size * 0.5f - vec2(1);
  float d = box(p, half, 20);
  vec4 c = over(vec4(0), mix(k_brass_dark, k_brass, 0.5f + p.y / size.y), fill(d));
  vec4 body = mix(k_abyss, k_deep, 0.35f + 0.5f * p.y / size.y);
  body.a = 0.84f;
  c = over(c, body, fill(d + 2));
  // A faint line inside the frame, as on an instrument's bezel.
  return over(c, vec4(vec3(k_brass), 0.18f), fill(std::abs(d + 6) - 0.5f));
}

// A gauge's back: a brass-rimmed capsule with a sunken, shadowed channel.
vec4 bar_back(vec2 p, vec2 size) {
  vec2 half = size * 0.5f - vec2(1);
  float d = box(p, half, half.y);
  vec4 c = over(vec4(0), mix(k_brass_dark, k_brass, 0.5f + p.y / size.y), fill(d));
  vec4 channel = mix(rgb(0.01f, 0.02f, 0.03f), k_steel_dark, 0.5f - 0.8f * p.y / size.y);
  c = over(c, channel, fill(d + 3));
  return over(c, vec4(0, 0, 0, 0.45f), fill(d + 3) * soft(-(p.y - half.y + 6), 4));
}

// A gauge's fill, inset to lie in the back's channel: a slight top-to-bottom gradient and a gloss.
Painter bar_fill(vec4 top, vec4 bottom) {
  return [=](vec2 p, vec2 size) {
    vec2 half = size * 0.5f - vec2(4);
    float d = box(p, half, half.y);
    float v = 0.5f + p.y / (2 * half.y);
    vec4 c = over(vec4(0), mix(bottom, top, v), fill(d));
    float gloss = std::clamp((p.y - half.y * 0.05f) / (half.y * 0.8f), 0.0f, 1.0f);
    c = over(c, vec4(1, 1, 1, 0.35f * gloss), fill(d + 2));
    // Fine notches every 16 pixels, as on a dial's scale.
    float notch = std::abs(std::fmod(p.x + size.x, 16.0f) - 8.0f);
    return over(c, vec4(0, 0, 0, 0.18f), fill(d) * fill(6.8f - notch));
  };
}

// A round, brass-ringed launcher button: a glossy disc in its colour with a symbol, greyed when off.
Painter round_button(vec4 disc, std::function<float(vec2, float)> symbol, vec4 symbol_colour, bool off) {
  return [=](vec2 p, vec2 size) {
    float r = size.x * 0.5f - 4;
    vec4 face = off ? grey(disc, 0.85f) * vec4(0.55f, 0.55f, 0.55f, 1) : disc;
    vec4 ink = off ? vec4(vec3(grey(symbol_colour, 0.6f)), 0.5f) : symbol_colour;
    vec4 brass = off ? grey(k_brass, 0.7f) : k_brass, brass_dark = off ? grey(k_brass_dark, 0.7f) : k_brass_dark;
    // A soft shadow below, so the button stands off the sea.
    vec4 c = over(vec4(0), vec4(0, 0, 0, 0.4f), soft(circle(p - vec2(0, -3), r), 5));
    c = over(c, mix(brass_dark, brass, 0.5f + (p.y - p.x) / size.x), fill(circle(p, r)));
    c = over(c, brass_dark, fill(circle(p, r * 0.86f)));
    vec4 body = mix(face * 0.5f, face, 0.55f + 0.6f * p.y / size.y);
    body.a = 1;
    c = over(c, body, fill(circle(p, r * 0.82f)));
    float sd = symbol(p - vec2(1.5f, -2.5f), r);
    c = over(c, vec4(0, 0, 0, off ? 0.2f : 0.35f), soft(sd, 3));
    c = over(c, ink, fill(symbol(p, r)));
    // The gloss: a pale crescent over the top of the disc.
    float gloss = std::max(circle(p, r * 0.78f), circle(p - vec2(0, r * 0.42f), r * 0.62f));
    return over(c, vec4(1, 1, 1, off ? 0.08f : 0.2f), fill(gloss) * std::clamp(p.y / (r * 0.7f), 0.0f, 1.0f));
  };
}

float cross_symbol(vec2 p, float r) {
  return std::min(box(p, {r * 0.42f, r * 0.14f}, r * 0.04f), box(p, {r * 0.14f, r * 0.42f}, r * 0.04f));
}

// A moored mine: a ball with horned contacts all round.
float mine_symbol(vec2 p, float r) {
  float d = circle(p, r * 0.3f);
  for (int i = 0; i < 8; ++i) {
    float a = static_cast<float>(i) * k_pi / 4 + k_pi / 8;
    vec2 dir{std::cos(a), std::sin(a)};
    d = std::min(d, segment(p, dir * r * 0.25f, dir * r * 0.44f, r * 0.045f));
    d = std::min(d, circle(p - dir * r * 0.46f, r * 0.075f));
  }
  // A highlight cut out of the ball reads as its shine.
  return std::max(d, -circle(p - vec2(-r * 0.1f, r * 0.1f), r * 0.08f));
}

float pause_symbol(vec2 p, float r) {
  return std::min(box(p - vec2(-r * 0.2f, 0), {r * 0.11f, r * 0.38f}, r * 0.05f),
                  box(p - vec2(r * 0.2f, 0), {r * 0.11f, r * 0.38f}, r * 0.05f));
}

// Rank badges: a brass-rimmed roundel whose field and insignia rise with the rank. Chevrons for
// the first three, stripes for the next three, then stars, and the two highest on crimson.
vec4 rank_badge(int rank, vec2 p, vec2 size) {
  float r = size.x * 0.5f - 2;
  vec4 field = rank < 3 ? k_steel : rank < 10 ? k_deep : k_crimson;
  vec4 ink = rank < 3 ? k_ivory : k_brass;
  float d = 1e9f;
  if (rank < 3) {
    int n = rank + 1;
    for (int i = 0; i < n; ++i) {
      float y = r * (0.28f - 0.26f * static_cast<float>(i)) + r * 0.13f * static_cast<float>(n - 1);
      d = std::min(d, chevron(p, {0, y - r * 0.12f}, r * 0.42f, r * 0.3f, r * 0.09f));
    }
  } else if (rank < 6) {
    int n = rank - 2;
    for (int i = 0; i < n; ++i) {
      float y = (static_cast<float>(i) - static_cast<float>(n - 1) * 0.5f) * r * 0.3f;
      d = std::min(d, box(p - vec2(0, y), {r * 0.5f, r * 0.08f}, r * 0.03f));
    }
  } else if (rank < 10) {
    int n = rank - 5;
    static constexpr std::array<std::array<vec2, 4>, 4> k_places{{
        {{{0, 0}}},
        {{{-0.3f, 0}, {0.3f, 0}}},
        {{{-0.36f, -0.12f}, {0, 0.16f}, {0.36f, -0.12f}}},
        {{{-0.28f, 0.24f}, {0.28f, 0.24f}, {-0.28f, -0.26f}, {0.28f, -0.26f}}},
    }};
    float sr = n == 1 ? r * 0.5f : n == 2 ? r * 0.3f : r * 0.25f;
    for (int i = 0; i < n; ++i)
      d = std::min(d, star(p - k_places[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(i)] * r, sr, 0.45f));
  } else {
    // A large star in a laurel ring; the highest rank adds a crown of three small ones.
    d = star(p - vec2(0, rank == 11 ? -r * 0.1f : 0), r * 0.42f, 0.45f);
    float a = std::atan2(p.y, p.x);
    float ring = std::abs(circle(p, r * 0.68f)) - r * 0.04f;
    if (a < -k_pi * 0.65f || a > -k_pi * 0.35f) d = std::min(d, ring);  // open at the bottom
    if (rank == 11)
      for (float x : {-0.3f, 0.0f, 0.3f}) d = std::min(d, star(p - vec2(x, 0.46f + (x == 0 ? 0.06f : 0.0f)) * r, r * 0.13f, 0.45f));
  }
  vec4 c = over(vec4(0), mix(k_brass_dark, k_brass, 0.5f + (p.y - p.x) / size.x), fill(circle(p, r)));
  vec4 body = mix(field * 0.6f, field * 1.25f, 0.5f + p.y / size.y);
  body.a = 1;
  c = over(c, body, fill(circle(p, r * 0.84f)));
  c = over(c, vec4(0, 0, 0, 0.45f), soft(d + 0.5f, 2.5f) * fill(circle(p - vec2(-1, 1), r * 0.84f)));
  return over(c, mix(ink * 0.75f, glm::min(ink * 1.15f, vec4(1)), 0.5f + p.y / size.y), fill(d));
}

// Red that glows in from every edge and leaves the middle clear: the hull-hit flash.
vec4 edge_flash(vec2 p, vec2 size) {
  vec2 half = size * 0.5f;
  float edge = std::min(half.x - std::abs(p.x), half.y - std::abs(p.y)) / half.y;  // 0 at the rim
  float a = std::clamp(1.0f - edge / 0.32f, 0.0f, 1.0f);
  return vec4(0.95f, 0.08f, 0.05f, 0.85f * a * a);
}

struct Picture {
  std::string name;
  int width, height;
  Painter painter;
};

std::vector<Picture> pictures() {
  std::vector<Picture> out;
  out.push_back({"hud_panel", 256, 192, panel});
  out.push_back({"hud_edge_flash", 256, 192, edge_flash});
  out.push_back({"hud_bar_back", 256, 32, bar_back});
  out.push_back({"hud_bar_health", 256, 32, bar_fill(rgb(0.55f, 1.0f, 0.72f), rgb(0.10f, 0.62f, 0.38f))});
  out.push_back({"hud_bar_convoy", 256, 32, bar_fill(rgb(1.0f, 0.70f, 0.25f), rgb(0.80f, 0.18f, 0.10f))});
  const vec4 green = rgb(0.16f, 0.62f, 0.36f);
  out.push_back({"button_health", 128, 128, round_button(green, cross_symbol, k_ivory, false)});
  out.push_back({"button_health_off", 128, 128, round_button(green, cross_symbol, k_ivory, true)});
  out.push_back({"button_mine", 128, 128, round_button(k_amber, mine_symbol, k_steel_dark, false)});
  out.push_back({"button_mine_off", 128, 128, round_button(k_amber, mine_symbol, k_steel_dark, true)});
  out.push_back({"button_pause", 128, 128, round_button(k_steel, pause_symbol, k_ivory, false)});
  for (int rank = 0; rank <= 11; ++rank)
    out.push_back({"Rank" + std::to_string(rank), 64, 64,
                   [rank](vec2 p, vec2 size) { return rank_badge(rank, p, size); }});
  return out;
}

}  // namespace

void fill(engine::World& world, engine::ui::Atlas& atlas, engine::RenderSystem* render) {
  const bool draws = render != nullptr && render->draws();
  const art_cache::Store store = draws ? art_cache::store_of(world) : art_cache::Store{};
  for (const Picture& pic : pictures()) {
    const vec2 pixels{static_cast<float>(pic.width), static_cast<float>(pic.height)};
    const std::string texture = "hud/" + pic.name;
    // Nothing is drawn: the names resolve, and the pictures are not painted for nobody.
    if (!draws) {
      atlas.add(pic.name, engine::ui::SpriteFrame{.texture = texture, .pixels = pixels, .tint = {1, 1, 1, 1}});
      continue;
    }
    render->add_texture(paint(store, texture, pic.width, pic.height, pic.painter));
    atlas.add(pic.name, engine::ui::SpriteFrame{.texture = texture, .pixels = pixels});
  }
}

}  // namespace content::ui_skin

namespace content::ui_skin {

void paint_all(const art_cache::Store& store) {
  for (const Picture& pic : pictures()) paint(store, "hud/" + pic.name, pic.width, pic.height, pic.painter);
}

}  // namespace content::ui_skin

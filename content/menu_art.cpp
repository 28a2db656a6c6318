#include "content/menu_art.h"

#include "content/paint.h"

#include "content/art_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <span>
#include <string>
#include <string_view>

#include "engine/render/render_system.h"
#include "engine/ui/ui_system.h"

namespace content::menu_art {

namespace {

using namespace content::paint;
// The painting coverage, not this file's fill() that registers the pictures.
using content::paint::fill;






// Raise this when a change to any painter here changes what it paints: the pictures kept in the
// data folder's cache are then painted again.
constexpr std::uint32_t k_paint_version = 1;

struct Art {
  engine::World& world;
  engine::RenderSystem* render;
  engine::ui::Atlas* atlas;
  // Only these pictures, when not empty.
  std::span<const char* const> only;

  // Paints a picture in pixel coordinates (origin at the centre, y up) and names it, unless the
  // world has it already.
  void make(const char* name, int w, int h, const Painter& paint) const {
    if (atlas->contains(name)) return;
    if (!only.empty() && std::find_if(only.begin(), only.end(), [&](const char* n) { return std::string_view(n) == name; }) == only.end())
      return;
    vec2 size{static_cast<float>(w), static_cast<float>(h)};
    // A world that draws nothing needs the names only.
    if (render != nullptr && render->draws())
      render->add_texture(art_cache::texture(world, {.name = name, .width = w, .height = h, .version = k_paint_version},
                                             [&](float u, float v) { return paint(vec2(u, v) * size - size * 0.5f, size); }));
    atlas->add(name, engine::ui::SpriteFrame{.texture = name, .uv = {0, 0, 1, 1}, .pixels = size});
  }
};

// The view up through the water: light at the surface, shafts of it slanting down, dark below.
vec4 backdrop(vec2 p, vec2 size) {
  float v = p.y / size.y + 0.5f, u = p.x / size.x + 0.5f;
  vec4 c = v < 0.6f ? mix(k_abyss, k_deep, v / 0.6f) : mix(k_deep, k_teal, (v - 0.6f) / 0.32f);
  if (v > 0.92f) c = mix(k_teal, rgb(0.55f, 0.80f, 0.82f), (v - 0.92f) / 0.08f * (0.7f + 0.3f * std::sin(u * 40)));
  float shaft = std::pow(std::max(0.0f, std::sin((u * 1.0f + v * 0.35f) * 9.0f)), 12.0f);
  c += vec4(vec3(0.10f, 0.16f, 0.16f) * shaft * std::clamp((v - 0.25f) * 1.4f, 0.0f, 1.0f), 0);
  float speck = hash(std::floor(p.x), std::floor(p.y)) > 0.996f ? 0.12f * (1 - v) : 0.0f;
  c += vec4(vec3(speck), 0);
  float vignette = 1 - 0.45f * std::pow(std::abs(u - 0.5f) * 2, 3.0f);
  return {vec3(c) * vignette, 1};
}

// A riveted steel plate in a brass frame.
vec4 plate(vec2 p, vec2 size) {
  vec2 half = size * 0.5f - vec2(2);
  float d = box(p, half, 18);
  vec4 c{0};
  c = over(c, k_brass, fill(d));
  c = over(c, mix(k_brass_dark, k_brass, 0.5f + p.y / size.y), fill(d + 3));
  vec4 steel = mix(k_steel_dark, k_steel, 0.45f + 0.5f * p.y / size.y);
  steel = mix(steel, k_steel_dark, 0.15f * hash(std::floor(p.x / 3), std::floor(p.y / 3)));
  c = over(c, vec4(vec3(steel), 0.92f), fill(d + 8));
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f}) {
      vec2 r = p - vec2(sx * (half.x - 18), sy * (half.y - 18));
      c = over(c, mix(k_brass_dark, k_brass, 0.5f + (r.y - r.x) / 10), fill(circle(r, 5)));
    }
  return c;
}

// The recess a mode button sits in, seen when its face is dimmed.
vec4 slot(vec2 p, vec2 size) {
  float d = box(p, size * 0.5f - vec2(2), 22);
  vec4 c = over(vec4(0), k_brass_dark, fill(d));
  return over(c, vec4(vec3(k_steel_dark), 0.95f), fill(d + 4));
}

// A lit mode-button face in its own colour; the retro one carries scan lines.
Painter face(vec4 colour, bool scanlines) {
  return [=](vec2 p, vec2 size) {
    float d = box(p, size * 0.5f - vec2(2), 22);
    vec4 body = mix(colour * 0.55f, colour, 0.5f + p.y / size.y);
    body.a = 1;
    if (scanlines && static_cast<int>(std::floor(p.y + size.y)) % 4 < 2) body = vec4(vec3(body) * 0.8f, 1);
    vec4 c = over(vec4(0), glm::min(colour * 1.3f + vec4(0.1f), vec4(1)), fill(d));
    c = over(c, body, fill(d + 4));
    // A gloss across the upper half.
    float gloss = std::clamp((p.y - size.y * 0.05f) / (size.y * 0.45f), 0.0f, 1.0f) * 0.22f;
    return over(c, vec4(1, 1, 1, gloss), fill(d + 6));
  };
}

// A round brass-ringed button with its symbol in `ink`.
Painter round_button(std::function<float(vec2, float)> symbol, vec4 ink = k_ivory) {
  return [=](vec2 p, vec2 size) {
    float r = size.x * 0.5f - 2;
    vec4 c = over(vec4(0), mix(k_brass_dark, k_brass, 0.5f + (p.y - p.x) / size.x), fill(circle(p, r)));
    c = over(c, mix(k_steel_dark, k_steel, 0.5f + p.y / size.y), fill(circle(p, r * 0.8f)));
    return over(c, ink, fill(symbol(p, r)));
  };
}

float info_symbol(vec2 p, float r) {
  float dot = circle(p - vec2(0, r * 0.32f), r * 0.09f);
  float bar = segment(p, {0, -r * 0.38f}, {0, r * 0.08f}, r * 0.075f);
  return std::min(dot, bar);
}
float exit_symbol(vec2 p, float r) {
  float ring = std::abs(circle(p, r * 0.4f)) - r * 0.065f;
  // The ring is open at the top, where the bar stands.
  if (p.y > 0 && std::abs(p.x) < r * 0.2f) ring = std::max(ring, r * 0.2f - std::abs(p.x));
  float bar = segment(p, {0, 0}, {0, r * 0.5f}, r * 0.065f);
  return std::min(ring, bar);
}
float star_symbol(vec2 p, float r) { return star(p, r * 0.5f, 0.45f); }
// A cog: a ring with eight teeth round a hole.
float gear_symbol(vec2 p, float r) {
  float a = std::atan2(p.y, p.x);
  float teeth = std::cos(a * 8) > 0.3f ? r * 0.52f : r * 0.42f;
  float body = glm::length(p) - teeth;
  return std::max(body, -(glm::length(p) - r * 0.16f));
}
float minus_symbol(vec2 p, float r) { return segment(p, {-r * 0.4f, 0}, {r * 0.4f, 0}, r * 0.1f); }
float plus_symbol(vec2 p, float r) {
  return std::min(minus_symbol(p, r), segment(p, {0, -r * 0.4f}, {0, r * 0.4f}, r * 0.1f));
}

// A level bar: its dark channel, and the sonar-green fill.
vec4 bar_back(vec2 p, vec2 size) {
  vec2 half = size * 0.5f - vec2(1);
  vec4 c = over(vec4(0), k_brass_dark, fill(box(p, half, half.y)));
  return over(c, rgb(0.02f, 0.04f, 0.05f), fill(box(p, half - vec2(3), half.y - 3)));
}
vec4 bar_fill(vec2 p, vec2 size) {
  vec2 half = size * 0.5f - vec2(4);
  return over(vec4(0), mix(k_sonar * 0.6f, k_sonar, 0.5f + p.y / size.y), fill(box(p, half, half.y)));
}

// The knob's dial: a dark disk in a brass ring, with ticks along its 270-degree travel.
vec4 knob_base(vec2 p, vec2 size) {
  float r = size.x * 0.5f - 2;
  vec4 c = over(vec4(0), mix(k_brass_dark, k_brass, 0.5f + (p.y - p.x) / size.x), fill(circle(p, r)));
  c = over(c, k_steel_dark, fill(circle(p, r * 0.9f)));
  float a = std::atan2(p.x, p.y) * 180 / k_pi;  // 0 straight up, clockwise positive
  if (std::abs(a) <= 136) {
    float step = 27;
    float nearest = std::round((a + 135) / step) * step - 135;
    float off = std::abs(a - nearest) * k_pi / 180 * glm::length(p);
    float len = glm::length(p);
    if (off < 2.2f && len > r * 0.72f && len < r * 0.86f) {
      vec4 tick = mix(k_sonar, k_amber, (nearest + 135) / 270);
      c = over(c, tick, std::clamp(2.2f - off, 0.0f, 1.0f));
    }
  }
  return c;
}

// The turning cap: knurled brass with its pointer straight up.
vec4 knob_cap(vec2 p, vec2 size) {
  float r = size.x * 0.5f - 2;
  float a = std::atan2(p.x, p.y);
  float knurl = 0.5f + 0.5f * std::sin(a * 36);
  float edge = r - 3 * knurl;
  vec4 c = over(vec4(0), mix(k_brass_dark, k_brass, 0.35f + 0.4f * knurl), fill(circle(p, edge)));
  c = over(c, mix(k_brass_dark, k_brass, 0.6f + 0.4f * (p.y - p.x) / size.x), fill(circle(p, r * 0.8f)));
  return over(c, k_ivory, fill(segment(p, {0, r * 0.2f}, {0, r * 0.72f}, 4)));
}

// A toggle switch: its plate with the lever up or down.
Painter toggle(bool up) {
  return [=](vec2 p, vec2 size) {
    vec2 half = size * 0.5f - vec2(2);
    vec4 c = over(vec4(0), k_brass_dark, fill(box(p, half, 12)));
    c = over(c, mix(k_steel_dark, k_steel, 0.5f + p.y / size.y), fill(box(p, half - vec2(3), 10)));
    c = over(c, rgb(0.02f, 0.03f, 0.04f), fill(box(p, {half.x * 0.28f, half.y * 0.55f}, 6)));
    float s = up ? 1.0f : -1.0f;
    vec2 tip{0, s * half.y * 0.55f};
    c = over(c, mix(k_brass_dark, k_brass, 0.7f), fill(segment(p, {0, 0}, tip, half.x * 0.16f)));
    vec2 q = p - tip;
    return over(c, mix(k_brass, k_ivory, 0.5f + (q.y - q.x) / (half.x * 0.6f)), fill(circle(q, half.x * 0.34f)));
  };
}

// A signal lamp with its glow.
Painter lamp(vec4 colour) {
  return [=](vec2 p, vec2 size) {
    float r = size.x * 0.5f;
    float len = glm::length(p);
    vec4 c{vec3(colour), std::clamp(1 - len / r, 0.0f, 1.0f) * 0.6f};
    c = over(c, k_brass_dark, fill(circle(p, r * 0.5f)));
    vec4 glass = mix(colour, vec4(1), std::clamp(1 - glm::length(p - vec2(-r * 0.12f, r * 0.12f)) / (r * 0.3f), 0.0f, 1.0f));
    return over(c, glass, fill(circle(p, r * 0.42f)));
  };
}

// A sonar scope: a dark glass ringed in brass with its range rings, and the sweep, a bright
// line with a fading wedge behind it, drawn apart so that it can turn over the glass.
vec4 sonar_scope(vec2 p, vec2 size) {
  float r = size.x * 0.5f - 2;
  float len = glm::length(p);
  vec4 c = over(vec4(0), k_brass_dark, fill(circle(p, r)));
  c = over(c, mix(k_brass_dark, k_brass, 0.5f + p.y / size.y), fill(circle(p, r - 2)));
  c = over(c, rgb(0.01f, 0.07f, 0.06f), fill(circle(p, r - 7)));
  for (float ring : {0.33f, 0.66f})
    c = over(c, vec4(vec3(k_sonar), 0.35f), fill(std::abs(len - (r - 7) * ring) - 0.6f));
  c = over(c, vec4(vec3(k_sonar), 0.3f), fill(std::min(std::abs(p.x), std::abs(p.y)) - 0.5f) * (len < r - 7 ? 1.0f : 0.0f));
  return c;
}

vec4 sonar_sweep(vec2 p, vec2 size) {
  float r = size.x * 0.5f - 9;
  float len = glm::length(p);
  if (len > r) return vec4(0);
  float a = std::atan2(p.y, p.x);  // the line points along +x; the wedge trails behind it
  if (a < 0) a += 6.2831853f;
  float trail = std::max(0.0f, 1 - a / 1.4f);
  vec4 c{vec3(k_sonar), 0.55f * trail * trail};
  return over(c, k_sonar, fill(std::abs(p.y) - 0.9f) * (p.x > 0 ? 1.0f : 0.0f));
}

// The boot screen's submarine, side on, in silhouette against the water.
vec4 submarine(vec2 p, vec2 size) {
  float hull = box(p - vec2(0, -size.y * 0.12f), {size.x * 0.46f, size.y * 0.2f}, size.y * 0.2f);
  float tower = box(p - vec2(size.x * 0.08f, size.y * 0.14f), {size.x * 0.07f, size.y * 0.12f}, 6);
  float scope = segment(p, {size.x * 0.1f, size.y * 0.2f}, {size.x * 0.1f, size.y * 0.44f}, 2.5f);
  float fin = box(p - vec2(-size.x * 0.44f, -size.y * 0.12f), {size.x * 0.02f, size.y * 0.2f}, 3);
  float d = std::min({hull, tower, scope, fin});
  vec4 body = mix(rgb(0.01f, 0.03f, 0.05f), rgb(0.05f, 0.12f, 0.17f), 0.5f + p.y / size.y);
  vec4 c = over(vec4(0), vec4(0.35f, 0.65f, 0.70f, 0.6f), fill(d));
  c = over(c, body, fill(d + 2));
  // A row of lit portholes along the hull.
  for (int i = 0; i < 5; ++i) {
    vec2 q = p - vec2(size.x * (-0.26f + 0.1f * static_cast<float>(i)), -size.y * 0.1f);
    c = over(c, vec4(vec3(k_amber), 0.9f), fill(circle(q, size.y * 0.035f)));
  }
  return c;
}

}  // namespace

void add(engine::World& world, std::span<const char* const> only) {
  auto* ui = world.system<engine::ui::UiSystem>();
  if (ui == nullptr || ui->atlas().contains("SonarSweep")) return;
  Art art{world, engine::renderer(world), &ui->atlas(), only};
  art.make("MenuBackdrop", 256, 192, backdrop);
  art.make("PanelPlate", 256, 256, plate);
  art.make("ModeSlot", 256, 72, slot);
  art.make("ButtonClassic", 256, 72, face(rgb(0.12f, 0.62f, 0.58f), false));
  art.make("ButtonMayhem", 256, 72, face(k_red, false));
  art.make("ButtonRetro", 256, 72, face(k_violet, true));
  // Faces of the buttons whose screens are not in the game yet: grey, and the symbol sunk in.
  art.make("ButtonRetroOff", 256, 72, face(k_steel, true));
  art.make("ButtonMenu", 256, 72, face(rgb(0.12f, 0.62f, 0.58f), false));
  art.make("ButtonHighscores", 128, 128, round_button(star_symbol));
  art.make("ButtonHighscoresOff", 128, 128, round_button(star_symbol, k_steel_dark));
  art.make("ButtonInfo", 128, 128, round_button(info_symbol));
  art.make("ButtonExit", 128, 128, round_button(exit_symbol));
  art.make("ButtonSettings", 128, 128, round_button(gear_symbol));
  art.make("ButtonMinus", 128, 128, round_button(minus_symbol));
  art.make("ButtonPlus", 128, 128, round_button(plus_symbol));
  art.make("ButtonToggle", 256, 72, face(k_steel, false));
  art.make("BarBack", 256, 32, bar_back);
  art.make("BarFill", 256, 32, bar_fill);
  art.make("KnobBase", 128, 128, knob_base);
  art.make("KnobCap", 128, 128, knob_cap);
  art.make("SwitchUp", 64, 112, toggle(true));
  art.make("SwitchDown", 64, 112, toggle(false));
  art.make("LampOn", 48, 48, lamp(k_sonar));
  art.make("LampOff", 48, 48, lamp(k_red));
  art.make("BootSubmarine", 512, 160, submarine);
  art.make("SonarScope", 128, 128, sonar_scope);
  art.make("SonarSweep", 128, 128, sonar_sweep);
}

}  // namespace content::menu_art

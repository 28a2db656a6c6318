#include "content/scores_look.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "content/art_cache.h"
#include "content/menu_art.h"
#include "content/paint.h"
#include "content/ui_skin.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_system.h"

namespace content::scores_look {

namespace {

using namespace content::paint;

// Raise this when a change to any painter here changes what it paints: the pictures kept in the
// data folder's cache are then painted again.
constexpr std::uint32_t k_paint_version = 1;

void make(engine::World& w, engine::ui::Atlas& atlas, const std::string& name, int width, int height,
          const Painter& painter) {
  vec2 size{static_cast<float>(width), static_cast<float>(height)};
  engine::RenderSystem* r = engine::renderer(w);
  // A world that draws nothing needs the names only.
  if (r != nullptr && r->draws())
    r->add_texture(art_cache::texture(w, {.name = name, .width = width, .height = height, .version = k_paint_version},
                                      [&](float u, float v) { return painter(vec2(u, v) * size - size * 0.5f, size); }));
  atlas.add(name, engine::ui::SpriteFrame{.texture = name, .uv = {0, 0, 1, 1}, .pixels = size});
}

// The board: a deep steel chart table in a double brass frame, with a title strip across the top
// and faint ruled lines between the rows. Painted at 4/5 of its size on the layout, so the lines
// are placed in layout units.
vec4 board(vec2 p, vec2 size) {
  vec2 half = size * 0.5f - vec2(2);
  float d = box(p, half, 20);
  vec4 c = over(vec4(0), k_brass, fill(d));
  c = over(c, mix(k_brass_dark, k_brass, 0.5f + (p.y - p.x) / size.y), fill(d + 4));
  c = over(c, k_brass_dark, fill(d + 9));
  c = over(c, k_brass, fill(d + 11));
  vec4 field = mix(k_abyss, k_deep, 0.35f + 0.4f * p.y / size.y);
  field = mix(field, k_steel_dark, 0.25f * hash(std::floor(p.x / 4), std::floor(p.y / 4)));
  c = over(c, vec4(vec3(field), 0.96f), fill(d + 13));
  const float to_px = size.y / k_board_size.y;
  c = over(c, vec4(vec3(k_steel), 0.9f), fill(box(p - vec2(0, 236 * to_px), vec2(half.x - 16, 44 * to_px), 8)));
  for (int k = 0; k <= 10; ++k) {
    float y = (k_first_row_y + 0.5f * k_row_height - k_row_height * static_cast<float>(k)) * to_px;
    c = over(c, vec4(vec3(k_teal), 0.35f), fill(segment(p, {-half.x + 26, y}, {half.x - 26, y}, 0.6f)));
  }
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f}) {
      vec2 r = p - vec2(sx * (half.x - 22), sy * (half.y - 22));
      c = over(c, mix(k_brass_dark, k_brass, 0.5f + (r.y - r.x) / 10), fill(circle(r, 5)));
    }
  return c;
}

// The lit bar behind the row just filed: warm brass with a soft glow at its edges.
vec4 row_bar(vec2 p, vec2 size) {
  float d = box(p, size * 0.5f - vec2(4), 10);
  vec4 c = over(vec4(0), vec4(vec3(k_amber), 0.5f), soft(d, 6));
  vec4 body = mix(k_brass, rgb(1.0f, 0.86f, 0.52f), 0.5f + p.y / size.y);
  return over(c, body, fill(d + 2));
}

// The plate the name is typed onto: an engraved brass nameplate on steel.
vec4 name_plate(vec2 p, vec2 size) {
  vec2 half = size * 0.5f - vec2(2);
  float d = box(p, half, 16);
  vec4 c = over(vec4(0), k_brass, fill(d));
  c = over(c, mix(k_steel_dark, k_steel, 0.5f + p.y / size.y), fill(d + 5));
  // The engraved slot the letters sit in.
  float slot = box(p - vec2(0, -size.y * 0.12f), vec2(half.x - 30, size.y * 0.2f), 8);
  c = over(c, k_brass_dark, fill(slot));
  c = over(c, mix(k_abyss, k_deep, 0.5f + p.y / size.y), fill(slot + 3));
  return c;
}

// The please-wait plate: a dark lozenge with a sonar-green rim.
vec4 wait_plate(vec2 p, vec2 size) {
  float d = box(p, size * 0.5f - vec2(3), size.y * 0.45f);
  vec4 c = over(vec4(0), vec4(vec3(k_sonar), 0.6f), soft(d, 4));
  return over(c, vec4(vec3(k_abyss), 0.92f), fill(d + 3));
}

// Land and sea on the globe by a sum of waves over the unit direction: repeatable, and rough
// enough to read as coastlines at this size.
float land(glm::vec3 n) {
  float h = std::sin(n.x * 3.1f + 1.3f) * std::cos(n.y * 2.7f - 0.4f) + 0.6f * std::sin(n.z * 4.3f + n.x * 2.2f) +
            0.35f * std::sin((n.x + n.y) * 7.1f) * std::cos(n.z * 6.3f);
  return h;
}

}  // namespace

void add_art(engine::World& world) {
  content::menu_art::add(world);
  auto* ui = world.system<engine::ui::UiSystem>();
  if (ui == nullptr) return;
  engine::ui::Atlas& atlas = ui->atlas();
  if (!atlas.contains("Rank0")) content::ui_skin::fill(world, atlas, engine::renderer(world));
  if (atlas.contains(k_board)) return;
  make(world, atlas, k_board, static_cast<int>(k_board_size.x * 0.8f), static_cast<int>(k_board_size.y * 0.8f), board);
  make(world, atlas, k_row_bar, 256, 32, row_bar);
  make(world, atlas, k_name_plate, 512, 128, name_plate);
  make(world, atlas, k_wait_plate, 256, 48, wait_plate);
}

engine::MeshPtr key_cap(float width, glm::vec4 colour) {
  // One mesh per width and colour, shared by all the keys that look alike.
  static std::map<std::pair<int, std::uint32_t>, engine::MeshPtr> made;
  auto channel = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  const std::uint32_t rgba = channel(colour.r) << 24 | channel(colour.g) << 16 | channel(colour.b) << 8 | channel(colour.a);
  auto key = std::make_pair(static_cast<int>(std::lround(width * 1000)), rgba);
  if (auto it = made.find(key); it != made.end()) return it->second;
  engine::MeshBuilder b;
  // The skirt, then the dished top a shade lighter.
  b.tapered_box({width, 0.04f, 0.088f}, {0.9f, 0.85f}, colour, {{0, 0.02f, 0}});
  b.box({width * 0.9f - 0.008f, 0.006f, 0.066f}, glm::min(colour * 1.25f + glm::vec4(0.03f), glm::vec4(1)),
        {{0, 0.043f, -0.002f}});
  engine::MeshPtr m = b.build("KeyCap");
  made.emplace(key, m);
  return m;
}

engine::MeshPtr keyboard_base(glm::vec2 size) {
  engine::MeshBuilder b;
  b.box({size.x + 0.04f, 0.03f, size.y + 0.04f}, paint::k_brass_dark, {{0, -0.015f, 0}});
  b.tapered_box({size.x, 0.02f, size.y}, {0.98f, 0.97f}, paint::k_steel_dark, {{0, 0.005f, 0}});
  return b.build("KeyboardBase");
}

engine::MeshPtr globe(float radius) {
  engine::MeshBuilder b;
  b.sphere(radius, 14, 22, glm::vec4(1));
  engine::MeshPtr m = b.build("Globe");
  // Colour each face by the land at its middle.
  m->colors.assign(m->positions.size(), glm::vec4(1));
  for (std::size_t i = 0; i + 2 < m->indices.size(); i += 3) {
    const std::uint32_t ia = m->indices[i], ib = m->indices[i + 1], ic = m->indices[i + 2];
    glm::vec3 mid = glm::normalize(m->positions[ia] + m->positions[ib] + m->positions[ic]);
    float h = land(mid);
    glm::vec4 c = h > 0.45f ? (std::abs(mid.y) > 0.82f ? rgb(0.92f, 0.95f, 0.97f) : mix(rgb(0.22f, 0.48f, 0.22f), rgb(0.55f, 0.47f, 0.28f), h - 0.45f))
                            : mix(rgb(0.05f, 0.20f, 0.45f), rgb(0.10f, 0.42f, 0.62f), h + 0.6f);
    if (std::abs(mid.y) > 0.9f) c = rgb(0.92f, 0.95f, 0.97f);
    m->colors[ia] = m->colors[ib] = m->colors[ic] = c;
  }
  m->changed();
  return m;
}

}  // namespace content::scores_look

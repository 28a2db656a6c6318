// The battle's models and the scene they dress: the sky, clouds and haze of the backdrop, the sea
// with its glints and the sun's path, the player's submarine, the aiming arrow and the torpedo.
// Meshes are built once per run and shared by every copy.
#include <cmath>
#include <cstdint>
#include <glm/common.hpp>
#include <memory>

#include "content/battle_look.h"
#include "content/battle_palette.h"
#include "engine/math/rotation.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "game/air/dressing.h"
#include "game/battle/dressing.h"
#include "game/battle/names.h"

namespace content::look {

namespace {

using engine::MeshBuilder;
using engine::MeshPtr;
using engine::Object;
using glm::vec2;
using glm::vec3;
using glm::vec4;

constexpr vec4 k_steel{0.32f, 0.36f, 0.40f, 1};
constexpr vec4 k_dark{0.12f, 0.14f, 0.16f, 1};
constexpr vec4 k_hull_dark{0.13f, 0.17f, 0.21f, 1};
constexpr vec4 k_casing{0.24f, 0.29f, 0.33f, 1};
constexpr vec4 k_sonar{0.42f, 1.0f, 0.70f, 1};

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

// A flat disc of radius r about its origin, its texture in world units.
MeshPtr disc_mesh(float r, float tile) {
  auto m = std::make_shared<engine::Mesh>();
  m->name = "sea disc";
  constexpr int rings = 6, sides = 24;
  m->positions.push_back({0, 0, 0});
  m->uvs.push_back({0, 0});
  m->colors.push_back({1, 1, 1, 1});
  for (int j = 1; j <= rings; ++j) {
    float rr = r * static_cast<float>(j * j) / (rings * rings);
    for (int i = 0; i < sides; ++i) {
      float a = 6.2831853f * static_cast<float>(i) / sides;
      vec3 p{rr * std::cos(a), 0, rr * std::sin(a)};
      m->positions.push_back(p);
      m->uvs.push_back(vec2(p.x, p.z) / tile);
      m->colors.push_back({1, 1, 1, 1});
    }
  }
  for (int i = 0; i < sides; ++i)
    m->indices.insert(m->indices.end(), {0u, static_cast<std::uint32_t>(1 + (i + 1) % sides), static_cast<std::uint32_t>(1 + i)});
  for (int j = 1; j < rings; ++j)
    for (int i = 0; i < sides; ++i) {
      auto a = static_cast<std::uint32_t>(1 + (j - 1) * sides + i);
      auto b = static_cast<std::uint32_t>(1 + (j - 1) * sides + (i + 1) % sides);
      auto c = b + sides, d = a + sides;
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

}  // namespace

Object& part(engine::World& w, Object& parent, const char* name) {
  Object& o = w.create_object(name, &parent);
  o.set_layer(parent.layer());
  return o;
}

engine::MeshRenderer& draw(Object& o, const MeshPtr& mesh, bool transparent, bool lit) {
  return o.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = mesh, .transparent = transparent, .lit = lit});
}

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

  // The sky is fitted to the camera when the scene starts, on a layer of its own. It stands behind
  // everything else and is drawn after the other opaque things, so only where it shows; the
  // clouds are painted over it in the same pass, where the view meets their plane.
  Object& sky = w.create_object("Sky");
  sky.set_layer(k_layer_backdrop);
  auto sky_material = std::make_shared<engine::Material>();
  sky_material->name = "sky";
  sky_material->texture = mayhem ? "battle/sky_mayhem" : "battle/sky_classic";
  sky_material->lit = false;
  sky_material->fog = false;
  sky_material->double_sided = true;
  sky_material->backdrop = true;
  sky.add<Background>().BackgroundMaterial = sky_material;

  Object& clouds = w.create_object("Clouds");
  static MeshPtr cloud_quad = backdrop_quad("clouds", k_sky_half_width, 6, 300, k_sky_z - 10, 2);
  auto& cr = clouds.add<engine::MeshRenderer>(engine::MeshRendererDesc{
      .mesh = cloud_quad, .texture = mayhem ? "battle/clouds_mayhem" : "battle/clouds_classic", .transparent = true,
      .lit = false});
  cr.material().fog = false;
  cr.material().double_sided = true;
  cr.set_sorting_order(-10);  // behind everything else that blends, should it be drawn alone
  clouds.add<TextureDrift>(vec2(mayhem ? 0.004f : 0.0025f, 0));
  sky_material->overlay = {.renderer = &cr, .from_eye = true};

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
  bool mayhem = w.scene_name() == battle::names::gamesceneMayhem;
  const Palette& pal = palette(mayhem);
  // The water rides a slow swell and its texture slides towards the viewer.
  static MeshPtr water_grid = sea_mesh(36);
  Object& surface = part(w, sea, "Water");
  auto& r = surface.add<engine::MeshRenderer>(engine::MeshRendererDesc{
      .mesh = water_grid, .color = vec4(pal.sea * 1.35f, 1), .texture = "battle/sea", .transparent = true,
      .lit = false});
  r.set_sorting_order(-5);
  // The deep below: what the water shows where it is clear and nothing lies under it.
  r.material().backed = true;
  r.material().backing = mayhem ? vec4(0.03f, 0.06f, 0.09f, 1) : vec4(0.02f, 0.12f, 0.17f, 1);
  surface.add<waterU>();

  // The glints turn slowly about the viewer's feet over a disc wide enough for any turn.
  Object& glints = part(w, sea, "Glints");
  glints.transform().set_local_position({0, 0.01f, k_camera_at.z});
  static MeshPtr glint_disc = disc_mesh(1000, 36);
  auto& g = glints.add<engine::MeshRenderer>(engine::MeshRendererDesc{
      .mesh = glint_disc, .color = vec4(pal.glow * (mayhem ? 0.5f : 0.4f), 1), .texture = "battle/glints",
      .transparent = true, .lit = false});
  g.material().blend = engine::Blend::Additive;
  g.material().texture_scale = {2.5f, 2.5f};
  g.set_sorting_order(-4);
  glints.add<water>();
  r.material().overlay = {.renderer = &g};  // in the water's own pass

  Object& path = part(w, sea, "SunPath");
  static MeshPtr path_classic = sun_path_mesh((k_sun_classic.x - 0.5f) * 2 * k_sky_half_width);
  static MeshPtr path_mayhem = sun_path_mesh((k_sun_mayhem.x - 0.5f) * 2 * k_sky_half_width);
  auto& p = path.add<engine::MeshRenderer>(engine::MeshRendererDesc{
      .mesh = mayhem ? path_mayhem : path_classic, .color = vec4(pal.glow * (mayhem ? 0.9f : 0.7f), 1),
      .texture = "battle/sun_path", .transparent = true, .lit = false});
  p.material().blend = engine::Blend::Additive;
  p.material().fog = false;
  p.set_sorting_order(-3);
  path.add<waterU>();  // in step with the water it lies on
}

void optimise_if_asked(engine::World& w) {
  if (!air::low_quality(w)) return;
  Object* sun = w.find("Sun");
  if (sun == nullptr) return;
  auto& opt = sun->add<AOptimise>();
  opt.Mainlight = sun->get<engine::Light>();
  for (const char* name : {"Water"})
    if (Object* o = w.find(name))
      if (auto* r = o->get<engine::MeshRenderer>()) {
        r->material();  // its own, so the change stays on this surface
        opt.diffuse.push_back(r->shared_material());
      }
  if (Object* sky = w.find("Sky"))
    if (auto* bg = sky->get<Background>()) opt.diffuse.push_back(bg->BackgroundMaterial);
  for (const char* name : {"Glints", "SunPath"})
    if (Object* o = w.find(name)) o->set_active(false);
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

}  // namespace content::look

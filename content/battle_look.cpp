#include "content/battle_look.h"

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

constexpr glm::vec4 k_steel{0.32f, 0.36f, 0.40f, 1};
constexpr glm::vec4 k_dark{0.12f, 0.14f, 0.16f, 1};

Object& part(engine::World& w, Object& parent, const char* name) {
  Object& o = w.create_object(name, &parent);
  o.set_layer(parent.layer());
  return o;
}

engine::MeshRenderer& draw(Object& o, const MeshPtr& mesh, bool transparent = false, bool lit = true) {
  return o.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = mesh, .transparent = transparent, .lit = lit});
}

MeshPtr submarine_mesh() {
  static MeshPtr m = MeshBuilder()
                         .cylinder(1.6f, 18.0f, 10, k_dark, {.rotation = engine::math::euler(90, 0, 0)})
                         .sphere(1.6f, 4, 10, k_dark, {.position = {0, 0, 9}})
                         .cone(1.6f, 3.0f, 10, k_dark, {.position = {0, 0, -10.5f}, .rotation = engine::math::euler(-90, 0, 0)})
                         .tapered_box({1.6f, 2.4f, 4.0f}, {0.7f, 0.8f}, {0.18f, 0.2f, 0.22f, 1}, {.position = {0, 2.2f, 2}})
                         .box({0.2f, 1.6f, 0.2f}, k_steel, {.position = {0, 4.0f, 2.6f}})
                         .box({6.0f, 0.15f, 1.2f}, k_dark, {.position = {0, 0, -7.5f}})
                         .build("player_submarine");
  return m;
}

MeshPtr arrow_mesh() {
  // Points along -z in its own frame: the arrow looks at the target and is then turned around.
  static MeshPtr m = MeshBuilder()
                         .box({0.35f, 0.08f, 4.0f}, {1.0f, 0.85f, 0.3f, 0.85f}, {.position = {0, 0, 2.0f}})
                         .cone(0.8f, 1.4f, 3, {1.0f, 0.85f, 0.3f, 0.85f}, {.position = {0, 0, -0.6f}, .rotation = engine::math::euler(-90, 0, 0)})
                         .build("aiming_arrow");
  return m;
}

MeshPtr torpedo_mesh() {
  // Runs along its local -y once launched (it faces (0, -1, 0) with its heading as up).
  static MeshPtr m = MeshBuilder()
                         .cylinder(0.35f, 5.5f, 8, {0.55f, 0.58f, 0.6f, 1})
                         .cone(0.35f, 1.0f, 8, {0.75f, 0.3f, 0.2f, 1}, {.position = {0, -3.2f, 0}, .rotation = engine::math::euler(180, 0, 0)})
                         .box({1.0f, 0.1f, 0.1f}, k_dark, {.position = {0, 2.7f, 0}})
                         .build("torpedo");
  return m;
}

engine::ParticleSystemDesc burst_desc(glm::vec4 from, glm::vec4 to, float size, float speed, float life) {
  return engine::ParticleSystemDesc{.max_particles = 80, .duration = 0.1f, .looping = false,
                                    .play_on_enable = true, .emission_rate = 0, .lifetime_min = life * 0.6f,
                                    .lifetime_max = life, .speed_min = speed * 0.4f, .speed_max = speed,
                                    .min_size = size * 0.6f, .max_size = size, .start_color = from,
                                    .start_color_alt = to, .shape = engine::ParticleShape::Sphere,
                                    .shape_radius = size * 0.3f, .gravity = 2, .drag = 1.5f,
                                    .size_start = 0.6f, .size_end = 1.8f, .color_end = {1, 1, 1, 0},
                                    .blend = engine::Blend::Additive};
}

}  // namespace

void dress_battle(engine::World& w, bool mayhem) {
  if (auto* r = w.system<engine::RenderSystem>()) {
    auto& env = r->environment();
    env.ambient = mayhem ? glm::vec3(0.42f, 0.36f, 0.36f) : glm::vec3(0.38f, 0.42f, 0.5f);
    env.fog = true;
    env.fog_color = mayhem ? glm::vec3(0.62f, 0.52f, 0.48f) : glm::vec3(0.62f, 0.74f, 0.84f);
    env.fog_start = 60;
    env.fog_end = 420;
  }
  Object& sun = w.create_object("Sun");
  sun.transform().set_rotation(engine::math::euler(40, -30, 0));
  sun.add<engine::Light>(engine::LightDesc{.color = mayhem ? glm::vec3(1, 0.8f, 0.65f) : glm::vec3(1, 0.96f, 0.88f)});
}

void sea_surface(engine::World& w, Object& sea) {
  static MeshPtr m = MeshBuilder().plane({1600, 900}, 24, {0.09f, 0.28f, 0.38f, 1}, 40).build("sea");
  sea.transform().set_position({0, 0, 420});
  (void)w;
  draw(sea, m);
}

void player_submarine(engine::World& w, Object& sub) {
  Object& hull = part(w, sub, "Hull");
  draw(hull, submarine_mesh());
}

void aiming_arrow(engine::World&, Object& arrow) { draw(arrow, arrow_mesh(), true, false); }

void torpedo(engine::World& w, Object& root) {
  Object& model = part(w, root, "Model");
  draw(model, torpedo_mesh());
  Object& wake = part(w, root, "Wake");
  wake.transform().set_local_position({0, 3.0f, 0});
  wake.add<engine::ParticleSystem>(engine::ParticleSystemDesc{
      .max_particles = 60, .emission_rate = 30, .lifetime_min = 0.8f, .lifetime_max = 1.2f, .speed_min = 0.2f,
      .speed_max = 0.6f, .min_size = 0.4f, .max_size = 0.8f, .start_color = {0.9f, 0.95f, 1, 0.7f},
      .start_color_alt = {0.8f, 0.9f, 1, 0.5f}, .size_start = 0.5f, .size_end = 2.0f});
}

void placeholder_hull(engine::World& w, Object& root, glm::vec3 size, glm::vec4 colour) {
  Object& model = part(w, root, "Model");
  MeshPtr m = MeshBuilder()
                  .tapered_box({size.z, size.y, size.x}, {0.8f, 0.7f}, colour, {.position = {0, size.y * 0.5f - 1.0f, 0}})
                  .box({size.z * 0.4f, size.y * 0.6f, size.x * 0.2f}, k_steel, {.position = {0, size.y + 0.2f, 0}})
                  .build("placeholder_hull");
  draw(model, m);
}

void water_burst(engine::World&, Object& root) {
  auto d = burst_desc({0.85f, 0.92f, 1, 0.9f}, {0.6f, 0.75f, 0.9f, 0.8f}, 2.5f, 14, 1.6f);
  d.gravity = 12;
  d.blend = engine::Blend::Alpha;
  d.local_velocity = {0, 10, 0};
  root.add<engine::ParticleSystem>(d);
}

void fireball(engine::World& w, Object& root) {
  root.add<engine::ParticleSystem>(burst_desc({1, 0.75f, 0.3f, 1}, {1, 0.35f, 0.1f, 1}, 3.0f, 9, 1.2f));
  Object& smoke = part(w, root, "Smoke");
  auto d = burst_desc({0.25f, 0.22f, 0.2f, 0.8f}, {0.4f, 0.38f, 0.35f, 0.6f}, 3.5f, 4, 3.0f);
  d.blend = engine::Blend::Alpha;
  d.gravity = -1.5f;
  smoke.add<engine::ParticleSystem>(d);
}

void flak_burst(engine::World&, Object& root) {
  root.add<engine::ParticleSystem>(burst_desc({1, 0.9f, 0.6f, 1}, {0.5f, 0.5f, 0.5f, 0.8f}, 1.6f, 6, 0.9f));
}

void muzzle_flash(engine::World&, Object& root) {
  root.add<engine::ParticleSystem>(burst_desc({1, 0.95f, 0.7f, 1}, {1, 0.6f, 0.2f, 1}, 1.2f, 3, 0.25f));
}

void tracer(engine::World& w, Object& root) {
  static MeshPtr m = MeshBuilder().box({0.15f, 0.15f, 1.2f}, {1, 0.9f, 0.5f, 1}).build("tracer");
  Object& model = part(w, root, "Model");
  draw(model, m, false, false);
}

void shell(engine::World& w, Object& root) {
  static MeshPtr m = MeshBuilder().cylinder(0.25f, 1.0f, 6, {0.7f, 0.6f, 0.3f, 1}).build("shell");
  Object& model = part(w, root, "Model");
  draw(model, m);
}

void add_torpedo_body(engine::World&, Object&) {}

}  // namespace content::look

/*
 * Builds the visible side of the battle's flying and deck objects from code: coloured meshes,
 * particle effects and a text label, hung on a root object the caller supplies. The fixed-shape
 * meshes sit in function-local statics, built on the first call and shared by later ones, while
 * the drop zone's is built per call. Where the caller has to animate something, the builder hands
 * back pointers or a reference to that part, and the particle systems among them start idle. The
 * splash and heal effects return nothing and play as soon as they are enabled.
 */
#include "content/air_look.h"

#include "engine/math/rotation.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/text_mesh.h"

namespace content::air_look {

namespace {

using engine::MeshBuilder;
using engine::MeshPtr;
using engine::Object;
using engine::math::euler;
using glm::vec3;
using glm::vec4;

// The enemy in a dark olive with a red cowling band; the friend in bright metal with a yellow nose
// and blue bands, so the two never look alike against either sky.
constexpr vec4 k_olive{0.30f, 0.34f, 0.22f, 1};
constexpr vec4 k_olive_light{0.52f, 0.55f, 0.42f, 1};
constexpr vec4 k_red{0.72f, 0.12f, 0.10f, 1};
constexpr vec4 k_metal{0.80f, 0.82f, 0.84f, 1};
constexpr vec4 k_metal_dark{0.55f, 0.58f, 0.62f, 1};
constexpr vec4 k_yellow{0.98f, 0.80f, 0.16f, 1};
constexpr vec4 k_blue{0.16f, 0.30f, 0.70f, 1};
constexpr vec4 k_glass{0.45f, 0.70f, 0.85f, 1};
constexpr vec4 k_black{0.08f, 0.08f, 0.09f, 1};
constexpr vec4 k_wood{0.55f, 0.38f, 0.20f, 1};
constexpr vec4 k_wood_dark{0.36f, 0.24f, 0.12f, 1};
constexpr vec4 k_canopy_white{0.95f, 0.94f, 0.90f, 1};
constexpr vec4 k_canopy_red{0.90f, 0.30f, 0.22f, 1};
constexpr vec4 k_gun{0.26f, 0.30f, 0.33f, 1};

// The layer is copied once, at creation, so the parent must already be on its final layer;
// changing the root's layer afterwards is not passed on by anything here.
Object& part(engine::World& w, Object& parent, const char* name, vec3 at = vec3(0)) {
  Object& o = w.create_object(name, &parent);
  o.set_layer(parent.layer());
  o.transform().set_local_position(at);
  return o;
}

engine::MeshRenderer& draw(Object& o, const MeshPtr& mesh) {
  return o.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = mesh});
}

// Filled by position, and all four are vec4, so a swapped order still compiles and merely paints
// the wrong parts. The band colour serves both the cowling ring and the two wing stripes.
struct Scheme {
  vec4 body, wing, nose, band;
};

// A single-engine monoplane, nose at -z: fuselage, cowling, canopy, low wings, tailplane and fin.
MeshPtr airframe(const char* name, const Scheme& s, float span) {
  MeshBuilder b;
  // Cylinders and cones stand along y, so the 90 degree turn about x lays them along the
  // fuselage's z axis. Only the wings, their stripes and the tailplane follow span; the fuselage
  // keeps its size.
  b.cylinder(0.75f, 7.0f, 8, s.body, {.position = {0, 0, 0}, .rotation = euler(90, 0, 0)});
  b.cylinder(0.85f, 1.3f, 8, s.nose, {.position = {0, 0, -4.0f}, .rotation = euler(90, 0, 0)});
  b.cylinder(0.78f, 0.4f, 8, s.band, {.position = {0, 0, -3.2f}, .rotation = euler(90, 0, 0)});
  b.cone(0.72f, 3.2f, 8, s.body, {.position = {0, 0.05f, 5.0f}, .rotation = euler(90, 0, 0)});
  b.sphere(0.55f, 4, 8, k_glass, {.position = {0, 0.65f, -0.6f}});
  b.tapered_box({span, 0.22f, 2.2f}, {0.9f, 0.85f}, s.wing, {.position = {0, -0.35f, -0.6f}});
  // Stripes sit at 0.38 of the span either side of the centre: for a span of 12 that is x = 4.56,
  // inside the tip at 6. They are 0.24 thick against the wing's 0.22 and set 0.01 higher, so the
  // upper face shows above the wing.
  b.box({span * 0.08f, 0.24f, 0.6f}, s.band, {.position = {span * 0.38f, -0.34f, -0.6f}});
  b.box({span * 0.08f, 0.24f, 0.6f}, s.band, {.position = {-span * 0.38f, -0.34f, -0.6f}});
  b.tapered_box({span * 0.36f, 0.16f, 1.2f}, {0.8f, 0.8f}, s.wing, {.position = {0, 0.1f, 5.6f}});
  b.tapered_box({0.16f, 1.6f, 1.4f}, {1.0f, 0.55f}, s.body, {.position = {0, 0.9f, 5.8f}});
  b.cylinder(0.45f, 0.3f, 6, k_black, {.position = {0, 0, -4.75f}, .rotation = euler(90, 0, 0)});
  return b.build(name);
}

// A cross lying flat in the xy plane, meant to turn about z. The tip blocks reach 1.75 against the
// blades' 1.7 and are 0.1 thick against 0.08, so their colour covers both faces and the blade
// ends.
MeshPtr propeller(const char* name, vec4 tips) {
  MeshBuilder b;
  b.box({3.4f, 0.32f, 0.08f}, k_black);
  b.box({0.32f, 3.4f, 0.08f}, k_black);
  for (vec3 at : {vec3(1.6f, 0, 0), vec3(-1.6f, 0, 0), vec3(0, 1.6f, 0), vec3(0, -1.6f, 0)})
    b.box({0.3f, 0.3f, 0.1f}, tips, {.position = at});
  return b.build(name);
}

Aircraft aircraft(engine::World& w, Object& root, const MeshPtr& frame, const MeshPtr& prop_mesh, bool smokes) {
  Aircraft out;
  Object& model = part(w, root, "Model");
  draw(model, frame);
  // Kept apart from the airframe so it can spin alone, and placed just ahead of the black hub at z
  // = -4.75.
  Object& prop = part(w, root, "Prop", {0, 0, -4.95f});
  draw(prop, prop_mesh);
  out.prop = &prop;
  // Without smoke there are no Smoke or Fire objects at all, and both fields keep their default
  // values; code that handles either kind of aircraft has to allow for that.
  if (!smokes) return out;
  // Black smoke trailing from the engine, thicker with every hit (its rate is set by the hits).
  Object& smoke = part(w, root, "Smoke", {0, 0.3f, -2.5f});
  // Emits nothing until it is both played and given a rate. With puffs living up to 2.6 s, the cap
  // of 160 is first reached at roughly 60 to 75 a second, so higher rates add little. Negative
  // gravity makes the smoke rise.
  out.smoke = &smoke.add<engine::ParticleSystem>(engine::ParticleSystemDesc{
      .max_particles = 160, .looping = true, .play_on_enable = false, .emission_rate = 0,
      .lifetime_min = 1.6f, .lifetime_max = 2.6f, .speed_min = 0.4f, .speed_max = 1.2f, .min_size = 1.2f,
      .max_size = 2.2f, .start_color = {0.10f, 0.09f, 0.09f, 0.85f}, .start_color_alt = {0.28f, 0.26f, 0.25f, 0.7f},
      .shape = engine::ParticleShape::Sphere, .shape_radius = 0.5f, .random_velocity = {0.4f, 0.4f, 0.4f},
      .gravity = -0.8f, .drag = 0.6f, .size_start = 0.6f, .size_end = 3.2f, .color_end = {1, 1, 1, 0},
      .texture = "battle/puff"});
  Object& fire = part(w, root, "Fire", {0, 0, -1.5f});
  // A single burst each time it is played: 300 a second for 0.15 s gives about 45 particles, under
  // the cap of 60. Raise the cap along with the rate or duration.
  out.fire = &fire.add<engine::ParticleSystem>(engine::ParticleSystemDesc{
      .max_particles = 60, .duration = 0.15f, .looping = false, .play_on_enable = false, .emission_rate = 300,
      .lifetime_min = 0.4f, .lifetime_max = 0.9f, .speed_min = 4, .speed_max = 12, .min_size = 1.5f,
      .max_size = 3.5f, .start_color = {1, 0.85f, 0.4f, 1}, .start_color_alt = {1, 0.4f, 0.1f, 1},
      .shape = engine::ParticleShape::Sphere, .shape_radius = 1.2f, .drag = 2.0f, .size_start = 0.6f,
      .size_end = 1.8f, .color_end = {1, 0.3f, 0.1f, 0}, .blend = engine::Blend::Additive, .sorting_order = 1});
  return out;
}

}  // namespace

Aircraft fighter(engine::World& w, Object& root) {
  static MeshPtr frame = airframe("zero_airframe", {k_olive, k_olive_light, k_black, k_red}, 12.0f);
  static MeshPtr prop = propeller("zero_prop", k_red);
  return aircraft(w, root, frame, prop, true);
}

Aircraft transport(engine::World& w, Object& root) {
  static MeshPtr frame = airframe("p51_airframe", {k_metal, k_metal_dark, k_yellow, k_blue}, 11.0f);
  static MeshPtr prop = propeller("p51_prop", k_yellow);
  return aircraft(w, root, frame, prop, false);
}

// Returns the parachute rather than the box, so the caller can act on the canopy while the crate
// stays.
Object& crate(engine::World& w, Object& root) {
  static MeshPtr box = [] {
    MeshBuilder b;
    b.box({2.4f, 2.0f, 2.4f}, k_wood);
    // The slats stand 0.05 out from the box's sides and the red strap below only 0.025, so the
    // strap passes under the slats without sharing a surface with them.
    for (float y : {-0.8f, 0.8f}) b.box({2.5f, 0.25f, 2.5f}, k_wood_dark, {.position = {0, y, 0}});
    b.box({0.5f, 2.05f, 2.45f}, k_canopy_red, {.position = {0, 0, 0}});
    return b.build("convoy_crate");
  }();
  static MeshPtr chute = [] {
    MeshBuilder b;
    // A low dome of eight panels in two colours over four rigging lines.
    for (int i = 0; i < 8; ++i)
      b.cone(3.4f, 1.6f, 3, i % 2 ? k_canopy_white : k_canopy_red,
             {.position = {0, 5.2f, 0}, .rotation = euler(0, 45.0f * static_cast<float>(i), 0)});
    b.sphere(3.0f, 3, 8, k_canopy_white, {.position = {0, 4.9f, 0}});
    // Each line's tilt takes its sign from its corner: x = z = 1.1 gives a place at (1.32, 2.9,
    // 1.32) and angles of -17.6 and 17.6 degrees, mirrored at the other three.
    for (float x : {-1.1f, 1.1f})
      for (float z : {-1.1f, 1.1f})
        b.box({0.06f, 4.0f, 0.06f}, k_black, {.position = {x * 1.2f, 2.9f, z * 1.2f},
                                                .rotation = euler(z * -16.0f, 0, x * 16.0f)});
    return b.build("convoy_chute");
  }();
  draw(part(w, root, "Model"), box);
  Object& canopy = part(w, root, "Parachute");
  auto& r = draw(canopy, chute);
  // Back faces are drawn too, so the canopy still shows when seen from below.
  r.material().double_sided = true;
  return canopy;
}

DeckGun deck_gun(engine::World& w, Object& root) {
  static MeshPtr base = [] {
    MeshBuilder b;
    b.cylinder(0.9f, 0.5f, 10, k_gun);
    b.cylinder(0.5f, 0.9f, 8, k_gun, {.position = {0, 0.6f, 0}});
    return b.build("deck_gun_base");
  }();
  static MeshPtr barrel = [] {
    MeshBuilder b;
    b.box({1.1f, 0.7f, 1.2f}, k_gun);
    b.box({1.4f, 0.9f, 0.12f}, k_gun, {.position = {0, 0.1f, -0.3f}});  // the shield
    b.cylinder(0.12f, 3.0f, 6, k_black, {.position = {0, 0.1f, 1.8f}, .rotation = euler(90, 0, 0)});
    return b.build("deck_gun_barrel");
  }();
  DeckGun out;
  // The base is drawn on the root itself and the barrel on a child, so turning the mount aims the
  // gun while the base stays still. The barrel points along +z, opposite to the aircraft's nose.
  draw(root, base);
  Object& mount = part(w, root, "Mount", {0, 1.2f, 0});
  draw(mount, barrel);
  out.mount = &mount;
  // A child of the mount, so it follows the aim. The barrel is 3 long and centred at 1.8, ending
  // at z = 3.3, and the flash sits 0.1 beyond.
  Object& flash = part(w, mount, "MuzzleFlash", {0, 0.1f, 3.4f});
  // The rate is 0, so playing it is not enough to show a flash: the particles have to be emitted
  // by the firing code, 12 alive at most.
  out.flash = &flash.add<engine::ParticleSystem>(engine::ParticleSystemDesc{
      .max_particles = 12, .duration = 0.05f, .looping = false, .play_on_enable = false, .emission_rate = 0,
      .lifetime_min = 0.06f, .lifetime_max = 0.12f, .speed_min = 2, .speed_max = 6, .min_size = 0.8f,
      .max_size = 1.6f, .start_color = {1, 0.92f, 0.6f, 1}, .start_color_alt = {1, 0.6f, 0.2f, 1},
      .shape = engine::ParticleShape::Sphere, .shape_radius = 0.2f, .size_start = 1, .size_end = 0.3f,
      .color_end = {1, 0.5f, 0.2f, 0}, .blend = engine::Blend::Additive, .sorting_order = 2});
  return out;
}

void bullet_streak(engine::World& w, Object& root) {
  // A unit long at scale 1: the bullet's own scale makes it a streak in flight and a spark after.
  static MeshPtr m = MeshBuilder().box({0.5f, 0.5f, 1.0f}, {1, 0.86f, 0.45f, 1}).build("bullet_streak");
  Object& model = part(w, root, "Model");
  auto& r = draw(model, m);
  // Additive colour is added to whatever lies behind, so lighting or fog would dim or tint the
  // streak; with both off it glows the same at every distance.
  r.material().blend = engine::Blend::Additive;
  r.material().lit = false;
  r.material().fog = false;
}

// The caller owns the root's lifetime, as nothing here removes it. The ring's last drops can live
// until 0.1 + 2.5 = 2.6 s, so removing the root sooner cuts them off.
void splash(engine::World& w, Object& root) {
  // 300 a second for 0.2 s fills the cap of 60 exactly, as the ring's 240 for 0.1 s fills its 24.
  // The column's 18 degree cone throws water up; the ring's 88 degrees spreads it almost flat.
  auto column = engine::ParticleSystemDesc{
      .max_particles = 60, .duration = 0.2f, .looping = false, .play_on_enable = true, .emission_rate = 300,
      .lifetime_min = 1.0f, .lifetime_max = 1.8f, .speed_min = 8, .speed_max = 18, .min_size = 1.5f,
      .max_size = 3.0f, .start_color = {0.95f, 0.98f, 1, 0.95f}, .start_color_alt = {0.75f, 0.88f, 0.95f, 0.85f},
      .shape = engine::ParticleShape::Cone, .shape_angle = 18, .shape_radius = 1.5f, .gravity = 14,
      .drag = 0.4f, .size_start = 0.7f, .size_end = 2.2f, .color_end = {1, 1, 1, 0}, .texture = "battle/puff"};
  root.add<engine::ParticleSystem>(column);
  Object& ring = part(w, root, "Ring");
  ring.add<engine::ParticleSystem>(engine::ParticleSystemDesc{
      .max_particles = 24, .duration = 0.1f, .looping = false, .play_on_enable = true, .emission_rate = 240,
      .lifetime_min = 1.5f, .lifetime_max = 2.5f, .speed_min = 3, .speed_max = 6, .min_size = 2, .max_size = 3,
      .start_color = {0.9f, 0.96f, 1, 0.6f}, .start_color_alt = {0.8f, 0.9f, 0.95f, 0.5f},
      .shape = engine::ParticleShape::Cone, .shape_angle = 88, .shape_radius = 1, .drag = 1.5f,
      .size_start = 0.8f, .size_end = 2.6f, .texture = "battle/puff"});
}

void heal(engine::World& w, Object& root) {
  root.add<engine::ParticleSystem>(engine::ParticleSystemDesc{
      .max_particles = 40, .duration = 0.15f, .looping = false, .play_on_enable = true, .emission_rate = 260,
      .lifetime_min = 0.6f, .lifetime_max = 1.2f, .speed_min = 3, .speed_max = 9, .min_size = 0.6f,
      .max_size = 1.2f, .start_color = {0.55f, 1, 0.65f, 1}, .start_color_alt = {0.95f, 1, 0.6f, 1},
      .shape = engine::ParticleShape::Sphere, .shape_radius = 0.6f, .gravity = -2, .drag = 1.2f,
      .size_end = 0.2f, .blend = engine::Blend::Additive, .sorting_order = 2});
  // The sparks are gone after about 1.35 s, but the text has no fade or timer here and stays until
  // the root is removed.
  Object& text = part(w, root, "Text", {0, 4, 0});
  text.add<engine::TextMesh>(engine::TextMeshDesc{.text = "CONVOY +1", .color = {0.55f, 1, 0.6f, 1}, .size = 3.5f});
}

void drop_zone(engine::World& w, Object& root, glm::vec3 size) {
  // Its own model under it: scaling the zone would scale its trigger too.
  Object& model = part(w, root, "Model");
  // Not a static like the other meshes, because size differs by call and a shared one would keep
  // the first zone's dimensions.
  auto& r = draw(model, MeshBuilder().box(size, {1, 0.5f, 0.2f, 0.18f}).build("drop_zone"));
  r.material().blend = engine::Blend::Alpha;
  r.material().lit = false;
  // Lets the translucent walls show from inside the zone as well as from outside.
  r.material().double_sided = true;
}

}  // namespace content::air_look

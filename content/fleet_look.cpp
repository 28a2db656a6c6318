/*
 * Builds the vessels and enemy weapons from primitive shapes and describes the particle effects
 * that go with them. A vessel's mesh is picked by its ShipTypes value and hung under the caller's
 * object, with a turning radar on the frigate and destroyers; the projectile functions attach a
 * model and, for some, a particle trail in the same way. Meshes live in local statics, so objects
 * of one kind share a mesh. Surface ships lie along x with the bow at -x and the waterline at y =
 * 0, while the submarine, missile, shell and torpedo lie along z.
 */
#include "content/fleet_look.h"
#include "game/air/dressing.h"

#include <vector>

#include "engine/math/rotation.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace content::fleet_look {

namespace {

using engine::MeshBuilder;
using engine::MeshPtr;
using engine::Object;
using engine::math::euler;

constexpr glm::vec4 k_grey{0.50f, 0.53f, 0.56f, 1};
constexpr glm::vec4 k_dark_grey{0.30f, 0.32f, 0.35f, 1};
constexpr glm::vec4 k_deck{0.42f, 0.38f, 0.32f, 1};
constexpr glm::vec4 k_black{0.10f, 0.11f, 0.12f, 1};
constexpr glm::vec4 k_red_hull{0.55f, 0.18f, 0.14f, 1};
constexpr glm::vec4 k_white{0.86f, 0.86f, 0.82f, 1};

// The child takes whatever layer the parent has at this moment, so give a root its layer before
// building its look.
Object& part(engine::World& w, Object& parent, const char* name) {
  Object& o = w.create_object(name, &parent);
  o.set_layer(parent.layer());
  return o;
}

// A hull seen from above: a pointed bow at -x, a square stern at +x, `height` deep with its deck at
// height - 1 above the waterline.
MeshBuilder& hull(MeshBuilder& b, float length, float beam, float height, glm::vec4 colour) {
  float h = length * 0.5f, s = beam * 0.5f;
  // The corners run from the bow point to a shoulder, across the stern and back up the other side.
  // Shoulders sit 28% of the length behind the bow: for the 34 long frigate the bow is at -17, the
  // shoulders at -7.48 and the stern at 17.
  std::vector<glm::vec2> top{{-h, 0}, {-h + 0.28f * length, s}, {h, s * 0.85f}, {h, -s * 0.85f}, {-h + 0.28f * length, -s}};
  // The outline is drawn in x and y, so a quarter turn about x lays it flat and makes the prism's
  // depth vertical. The offset keeps the keel at -1 for any height: a height of 4 spans -1 to 3.
  return b.prism(top, height, colour, {.position = {0, height * 0.5f - 1.0f, 0}, .rotation = euler(90, 0, 0)});
}

// `at` is the centre of the housing, not its foot, so callers place it about 0.3 of the size above
// the deck. The barrel's centre lies one size away and its length is 1.4 sizes, so it runs from
// 0.3 to 1.7 sizes out and its inner end is buried in the housing.
MeshBuilder& gun(MeshBuilder& b, glm::vec3 at, float size, bool facing_bow = true) {
  b.box({size, size * 0.6f, size}, k_dark_grey, {.position = at});
  float dx = facing_bow ? -size : size;
  return b.cylinder(size * 0.12f, size * 1.4f, 5, k_dark_grey,
                    {.position = at + glm::vec3(dx, size * 0.1f, 0), .rotation = euler(0, 0, 90)});
}

MeshBuilder& funnel(MeshBuilder& b, glm::vec3 at, float r, float h) {
  b.cylinder(r, h, 8, k_grey, {.position = at});
  // The black cap is slightly wider than the pipe and reaches 0.525h against the pipe's 0.5h, so
  // their surfaces never coincide and flicker.
  return b.cylinder(r * 1.02f, h * 0.15f, 8, k_black, {.position = at + glm::vec3(0, h * 0.45f, 0)});
}

MeshPtr patrol_boat(const char* name, glm::vec4 colour, bool tubes) {
  MeshBuilder b;
  hull(b, 16, 4, 2.6f, colour);
  // The deck is at 1.6 and the cabin starts at 1.5; sinking it a little hides any gap at the join.
  b.tapered_box({4.5f, 1.8f, 2.6f}, {0.8f, 0.8f}, k_grey, {.position = {-0.5f, 2.4f, 0}});
  b.box({0.2f, 2.5f, 0.2f}, k_dark_grey, {.position = {0.5f, 4.4f, 0}});
  gun(b, {-5.0f, 1.9f, 0}, 1.0f);
  gun(b, {5.5f, 1.9f, 0}, 0.8f, false);
  if (tubes) {
    // Cylinders stand along y by default, so the tubes need the turn about z to lie fore and aft,
    // one along each side.
    for (float z : {-1.4f, 1.4f})
      b.cylinder(0.35f, 4.0f, 6, k_dark_grey, {.position = {2.5f, 1.9f, z}, .rotation = euler(0, 0, 90)});
  }
  return b.build(name);
}

MeshPtr frigate() {
  MeshBuilder b;
  hull(b, 34, 6, 4, {0.5f, 0.52f, 0.55f, 1});
  b.tapered_box({9, 3, 4.4f}, {0.85f, 0.85f}, k_grey, {.position = {-3, 4.4f, 0}});
  // The upper block starts at 5.8, just inside the lower one's top at 5.9, so the two tiers read
  // as one solid.
  b.tapered_box({4, 2, 3.4f}, {0.8f, 0.8f}, k_white, {.position = {-4.5f, 6.8f, 0}});
  funnel(b, {3, 5.5f, 0}, 1.1f, 4);
  b.box({0.3f, 6, 0.3f}, k_dark_grey, {.position = {-4, 10, 0}});
  b.box({0.2f, 0.2f, 3}, k_dark_grey, {.position = {-4, 11.5f, 0}});
  gun(b, {-11, 3.6f, 0}, 1.6f);
  b.box({4, 1, 4}, k_deck, {.position = {12, 3.3f, 0}});
  return b.build("ship_frigate");
}

MeshPtr destroyer() {
  MeshBuilder b;
  hull(b, 48, 6, 5, {0.42f, 0.45f, 0.5f, 1});
  b.tapered_box({10, 3.5f, 4.6f}, {0.85f, 0.85f}, k_grey, {.position = {-8, 5.6f, 0}});
  b.tapered_box({4, 2.4f, 3.6f}, {0.8f, 0.8f}, k_white, {.position = {-10, 8.4f, 0}});
  funnel(b, {0, 6.5f, 0}, 1.2f, 5);
  funnel(b, {5, 6.5f, 0}, 1.2f, 5);
  b.box({0.3f, 7, 0.3f}, k_dark_grey, {.position = {-6, 12, 0}});
  gun(b, {-17, 4.6f, 0}, 1.8f);
  gun(b, {15, 4.6f, 0}, 1.8f, false);
  for (float z : {-2.2f, 2.2f}) b.box({5, 1.2f, 1.2f}, k_black, {.position = {21, 4.4f, z}});  // charge racks
  return b.build("ship_destroyer");
}

// Two destroyer types share this hull and differ in name, colour and armament.
MeshPtr heavy_destroyer(const char* name, glm::vec4 colour, bool missiles) {
  MeshBuilder b;
  hull(b, 80, 8, 6, colour);
  b.tapered_box({16, 4.5f, 6}, {0.85f, 0.85f}, k_grey, {.position = {-12, 7.2f, 0}});
  b.tapered_box({7, 3, 4.8f}, {0.8f, 0.8f}, k_white, {.position = {-14, 10.9f, 0}});
  funnel(b, {2, 8, 0}, 1.6f, 6);
  funnel(b, {9, 8, 0}, 1.6f, 6);
  b.box({0.4f, 10, 0.4f}, k_dark_grey, {.position = {-9, 16, 0}});
  b.box({0.3f, 0.3f, 5}, k_dark_grey, {.position = {-9, 19, 0}});
  gun(b, {-28, 5.8f, 0}, 2.4f);
  gun(b, {-22, 6.8f, 0}, 2.0f);
  gun(b, {28, 5.8f, 0}, 2.4f, false);
  if (missiles) {
    // The after launcher at x = 20 takes the place of the second stern gun at x = 21, so a ship
    // carries one or the other.
    for (float x : {-33.0f, 20.0f}) b.tapered_box({4, 2.2f, 3.6f}, {0.9f, 0.9f}, {0.26f, 0.3f, 0.26f, 1}, {.position = {x, 6.1f, 0}});
  } else {
    gun(b, {21, 6.8f, 0}, 2.0f, false);
  }
  for (float z : {-3, 3}) b.box({6, 1.4f, 1.4f}, k_black, {.position = {35, 5.4f, z}});
  return b.build(name);
}

MeshPtr cargo() {
  MeshBuilder b;
  hull(b, 56, 9, 6, k_red_hull);
  b.box({56 * 0.72f, 0.3f, 8.2f}, k_deck, {.position = {4, 5.1f, 0}});
  // Containers forward, the bridge house aft.
  const glm::vec4 colours[] = {{0.2f, 0.4f, 0.7f, 1}, {0.8f, 0.55f, 0.15f, 1}, {0.25f, 0.55f, 0.3f, 1},
                               {0.7f, 0.25f, 0.2f, 1}};
  // Boxes 5.6 long at a spacing of 6 leave 0.4 between them. The centres run from -16 to 14, clear
  // of the bridge house that starts at 19, and the fifth box repeats the first colour.
  for (int i = 0; i < 6; ++i)
    b.box({5.6f, 2.6f, 7.4f}, colours[i % 4], {.position = {-16.0f + 6.0f * static_cast<float>(i), 6.6f, 0}});
  b.tapered_box({8, 6, 8}, {0.9f, 0.9f}, k_white, {.position = {23, 8, 0}});
  funnel(b, {25.5f, 12.5f, 0}, 1.3f, 4);
  b.box({0.3f, 8, 0.3f}, k_dark_grey, {.position = {-20, 9, 0}});
  b.box({8, 0.3f, 0.3f}, k_dark_grey, {.position = {-16, 12.5f, 0}, .rotation = euler(0, 0, -20)});
  return b.build("ship_cargo");
}

MeshPtr submarine() {
  MeshBuilder b;
  constexpr glm::vec4 k_sub{0.16f, 0.18f, 0.2f, 1};
  // The body spans z from -11 to 11. The ball rounds off the +z end and the cone tapers the other
  // down to -15, for an overall length of 27.6, which hull_size rounds up to 28.
  b.cylinder(1.6f, 22, 10, k_sub, {.rotation = euler(90, 0, 0)});
  b.sphere(1.6f, 4, 10, k_sub, {.position = {0, 0, 11}});
  b.cone(1.6f, 4, 10, k_sub, {.position = {0, 0, -13}, .rotation = euler(-90, 0, 0)});
  // The sail's foot is at 1.1, inside the hull's radius of 1.6, so no gap shows where it meets the
  // curved casing.
  b.tapered_box({1.4f, 2.6f, 4.5f}, {0.7f, 0.8f}, {0.2f, 0.22f, 0.24f, 1}, {.position = {0, 2.4f, 3}});
  b.box({5, 0.15f, 1}, k_sub, {.position = {0, 2.6f, 3.4f}});
  b.box({0.15f, 1.6f, 0.15f}, k_dark_grey, {.position = {0, 4.4f, 3.6f}});
  return b.build("ship_SubU212");
}

// Each case owns its static, so a mesh is built the first time its type is asked for and shared
// from then on. With no default label, a compiler that checks enum switches can point out a type
// added without a mesh.
MeshPtr mesh_for(ShipTypes type) {
  switch (type) {
    case ShipTypes::PTBOAT: {
      static MeshPtr m = patrol_boat("ship_ptboat", {0.45f, 0.5f, 0.42f, 1}, false);
      return m;
    }
    case ShipTypes::PTBOAT2: {
      static MeshPtr m = patrol_boat("ship_ptboat2", {0.5f, 0.46f, 0.4f, 1}, false);
      return m;
    }
    case ShipTypes::PTBOAT3: {
      static MeshPtr m = patrol_boat("ship_ptboat3", {0.48f, 0.44f, 0.38f, 1}, true);
      return m;
    }
    case ShipTypes::FRIGATE: {
      static MeshPtr m = frigate();
      return m;
    }
    case ShipTypes::DESTROYER: {
      static MeshPtr m = destroyer();
      return m;
    }
    case ShipTypes::DESTROYER2: {
      static MeshPtr m = heavy_destroyer("ship_destroyer2", {0.38f, 0.4f, 0.46f, 1}, false);
      return m;
    }
    case ShipTypes::DESTROYER3: {
      static MeshPtr m = heavy_destroyer("ship_destroyer3", {0.36f, 0.38f, 0.42f, 1}, true);
      return m;
    }
    case ShipTypes::CARGO: {
      static MeshPtr m = cargo();
      return m;
    }
    case ShipTypes::SUBU212: {
      static MeshPtr m = submarine();
      return m;
    }
  }
  // Reached only by a value with no case above; the caller then gets a null mesh.
  return nullptr;
}

engine::ParticleSystemDesc burst(glm::vec4 a, glm::vec4 b, float size, float speed, float life, int count) {
  // Dividing the count by the duration makes the whole burst come out in that time: 24 particles
  // over 0.12 s is a rate of 200 per second. The count is also the cap, so callers that change the
  // duration or rate must keep the total in mind.
  return engine::ParticleSystemDesc{.max_particles = count, .duration = 0.12f, .looping = false,
                                    .play_on_enable = true, .emission_rate = static_cast<float>(count) / 0.12f,
                                    .lifetime_min = life * 0.6f, .lifetime_max = life, .speed_min = speed * 0.4f,
                                    .speed_max = speed, .min_size = size * 0.6f, .max_size = size,
                                    .start_color = a, .start_color_alt = b, .shape = engine::ParticleShape::Sphere,
                                    .shape_radius = size * 0.3f, .drag = 2, .size_start = 0.6f, .size_end = 1.6f,
                                    .color_end = {1, 1, 1, 0}, .blend = engine::Blend::Additive};
}

}  // namespace

// Sizes are x, y, z, so the length comes first for surface ships but last for the submarine. The
// lengths and beams repeat by hand the numbers given to the meshes, such as 34 and 6 for the
// frigate, so change both together. Heights leave out the masts.
glm::vec3 hull_size(ShipTypes type) {
  switch (type) {
    case ShipTypes::PTBOAT:
    case ShipTypes::PTBOAT2:
    case ShipTypes::PTBOAT3: return {16, 4, 4};
    case ShipTypes::FRIGATE: return {34, 7, 6};
    case ShipTypes::DESTROYER: return {48, 8, 6};
    case ShipTypes::DESTROYER2:
    case ShipTypes::DESTROYER3: return {80, 10, 8};
    case ShipTypes::CARGO: return {56, 10, 9};
    case ShipTypes::SUBU212: return {3.2f, 3.2f, 28};
  }
  // A type without a case still gets a box with volume, unlike the null mesh it gets from
  // mesh_for.
  return {10, 4, 4};
}

// Returns the new child rather than `root`. A hidden vessel still gets all its parts: only the
// renderers are switched off, and the model's and the radar's are set separately, so showing the
// vessel later has to cover both.
Object& vessel_model(engine::World& w, Object& root, ShipTypes type, bool visible) {
  Object& model = part(w, root, "Model");
  auto& r = model.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = mesh_for(type)});
  r.set_enabled(visible);
  // The warships' radar turns at the masthead, on the real clock like every spinner.
  glm::vec3 masthead{0};
  switch (type) {
    // Each masthead sits 0.2 above the top of the mast in the matching mesh. The frigate's mast is
    // 6 tall and centred at 10, so it ends at 13 and the radar goes at 13.2; moving a mast means
    // moving this too.
    case ShipTypes::FRIGATE: masthead = {-4, 13.2f, 0}; break;
    case ShipTypes::DESTROYER: masthead = {-6, 15.7f, 0}; break;
    case ShipTypes::DESTROYER2:
    case ShipTypes::DESTROYER3: masthead = {-9, 21.2f, 0}; break;
    // Patrol boats, the cargo ship and the submarine leave here, without a radar.
    default: return model;
  }
  static MeshPtr aerial = MeshBuilder().box({0.5f, 0.5f, 3.6f}, k_dark_grey).box({0.9f, 0.7f, 0.4f}, k_grey).build("radar");
  // The aerial is its own object so that it can spin without the hull, and a child of the model so
  // that it travels with it.
  Object& radar = part(w, model, "Radar");
  radar.transform().set_local_position(masthead);
  radar.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = aerial}).set_enabled(visible);
  radar.add<SpinObject>().SpinSpeed = {0, 140, 0};
  return model;
}

// `spread` sets the reach of the box the flames start in. At a rate of 1 and a life of at most 1 s
// about one flame is alive; the cap of 120 leaves room for a rate of about 120 per second.
engine::ParticleSystemDesc fire_desc(float spread) {
  return engine::ParticleSystemDesc{
      .max_particles = 120, .emission_rate = 1, .lifetime_min = 0.5f, .lifetime_max = 1.0f, .speed_min = 2,
      .speed_max = 4, .min_size = 1.0f, .max_size = 2.0f, .start_color = {1, 0.7f, 0.25f, 1},
      .start_color_alt = {1, 0.35f, 0.08f, 1}, .shape = engine::ParticleShape::Box, .shape_radius = spread,
      .size_start = 1, .size_end = 0.3f, .color_end = {1, 1, 1, 0}, .blend = engine::Blend::Additive};
}

// Puffs grow to three times their size while they drift towards +x and +z. No additive blend is
// asked for, since adding dark grey to the picture would brighten it. With lives of up to 5 s, the
// cap of 200 allows about 40 puffs per second.
engine::ParticleSystemDesc smoke_desc(float spread) {
  return engine::ParticleSystemDesc{
      .max_particles = 200, .emission_rate = 2, .lifetime_min = 3, .lifetime_max = 5, .speed_min = 2,
      .speed_max = 3.5f, .min_size = 2, .max_size = 3.5f, .start_color = {0.2f, 0.2f, 0.2f, 0.8f},
      .start_color_alt = {0.35f, 0.34f, 0.33f, 0.6f}, .shape = engine::ParticleShape::Box,
      .shape_radius = spread, .world_velocity = {1.5f, 0, 0.5f}, .drag = 0.2f, .size_start = 0.6f,
      .size_end = 3.0f, .color_end = {1, 1, 1, 0}};
}

void depth_charge(engine::World& w, Object& root) {
  // The two bands are 0.02 wider than the drum, which keeps them visible on its surface.
  static MeshPtr m = MeshBuilder()
                         .cylinder(0.6f, 1.4f, 8, {0.18f, 0.2f, 0.22f, 1})
                         .cylinder(0.62f, 0.12f, 8, {0.6f, 0.55f, 0.2f, 1}, {.position = {0, 0.45f, 0}})
                         .cylinder(0.62f, 0.12f, 8, {0.6f, 0.55f, 0.2f, 1}, {.position = {0, -0.45f, 0}})
                         .build("depthcharge");
  Object& model = part(w, root, "Model");
  // The renderer starts disabled, so the charge stays unseen until something enables it.
  model.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = m}).set_enabled(false);
}

void missile(engine::World& w, Object& root) {
  // The nose points to +z: the body ends at 1.8 and the cone carries on from there to 2.8. Two
  // crossed plates at the tail make four fins.
  static MeshPtr m = MeshBuilder()
                         .cylinder(0.35f, 3.6f, 8, {0.75f, 0.76f, 0.72f, 1}, {.rotation = euler(90, 0, 0)})
                         .cone(0.35f, 1.0f, 8, {0.7f, 0.2f, 0.15f, 1}, {.position = {0, 0, 2.3f}, .rotation = euler(90, 0, 0)})
                         .box({1.6f, 0.08f, 0.6f}, k_dark_grey, {.position = {0, 0, -1.5f}})
                         .box({0.08f, 1.6f, 0.6f}, k_dark_grey, {.position = {0, 0, -1.5f}})
                         .build("AT4Shell");
  Object& model = part(w, root, "Model");
  model.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = m});
  Object& trail = part(w, root, "Trail");
  // Just behind the tail, which ends at -1.8, so the smoke does not start inside the body.
  trail.transform().set_local_position({0, 0, -2.2f});
  // At 40 per second and at most 1.6 s of life about 64 puffs are alive, so the cap of 150 never
  // breaks the trail.
  trail.add<engine::ParticleSystem>(engine::ParticleSystemDesc{
      .max_particles = 150, .emission_rate = 40, .lifetime_min = 1.0f, .lifetime_max = 1.6f, .speed_min = 0.2f,
      .speed_max = 0.6f, .min_size = 0.6f, .max_size = 1.0f, .start_color = {0.85f, 0.85f, 0.85f, 0.7f},
      .start_color_alt = {0.7f, 0.7f, 0.7f, 0.5f}, .shape = engine::ParticleShape::Sphere, .shape_radius = 0.2f,
      .size_start = 0.5f, .size_end = 2.5f, .color_end = {1, 1, 1, 0}});
}

void launch_flame(engine::World&, Object& root) {
  auto d = burst({1, 0.85f, 0.4f, 1}, {1, 0.45f, 0.1f, 1}, 2.0f, 6, 0.5f, 60);
  // Stretches the burst into a one-second jet. Its own rate of 500 per second would hit the cap of
  // 60 almost at once, whereas 50 over the second stays below it.
  d.duration = 1.0f;
  d.emission_rate = 50;
  d.shape = engine::ParticleShape::Cone;
  d.shape_angle = 20;
  root.add<engine::ParticleSystem>(d);
}

void shell(engine::World& w, Object& root) {
  static MeshPtr m = MeshBuilder()
                         .cylinder(0.3f, 1.2f, 6, {0.7f, 0.6f, 0.3f, 1}, {.rotation = euler(90, 0, 0)})
                         .cone(0.3f, 0.5f, 6, {0.5f, 0.45f, 0.25f, 1}, {.position = {0, 0, 0.85f}, .rotation = euler(90, 0, 0)})
                         .build("enemy_shell");
  Object& model = part(w, root, "Model");
  // Only the model starts hidden; the trail below is not switched off with it.
  model.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = m}).set_enabled(false);
  Object& trail = part(w, root, "Trail");
  trail.add<engine::ParticleSystem>(engine::ParticleSystemDesc{
      .max_particles = 60, .emission_rate = 25, .lifetime_min = 0.4f, .lifetime_max = 0.7f, .speed_min = 0.1f,
      .speed_max = 0.3f, .min_size = 0.3f, .max_size = 0.5f, .start_color = {1, 0.85f, 0.5f, 0.8f},
      .start_color_alt = {0.8f, 0.8f, 0.8f, 0.5f}, .shape = engine::ParticleShape::Sphere, .shape_radius = 0.1f,
      .size_start = 1, .size_end = 2, .color_end = {1, 1, 1, 0}});
}

void gun_flash(engine::World&, Object& root) {
  // The last spark is gone about 0.42 s after the start: 0.12 s of emission plus a life of up to
  // 0.3 s.
  root.add<engine::ParticleSystem>(burst({1, 0.95f, 0.7f, 1}, {1, 0.6f, 0.2f, 1}, 2.2f, 4, 0.3f, 24));
}

void enemy_torpedo(engine::World& w, Object& root) {
  // The nose leads at -z: the torpedo runs backwards along its own forward axis.
  static MeshPtr m = MeshBuilder()
                         .cylinder(0.4f, 5.0f, 8, {0.3f, 0.33f, 0.3f, 1}, {.rotation = euler(90, 0, 0)})
                         .cone(0.4f, 0.9f, 8, {0.6f, 0.25f, 0.2f, 1}, {.position = {0, 0, -2.95f}, .rotation = euler(-90, 0, 0)})
                         .box({1.2f, 0.1f, 0.1f}, k_black, {.position = {0, 0, 2.4f}})
                         .build("enemy_torpedo");
  Object& model = part(w, root, "Model");
  model.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = m});
  Object& wake = part(w, root, "Wake");
  // Behind the tail, which is at +z here because the nose leads at -z, and a little above the
  // body's axis.
  wake.transform().set_local_position({0, 0.3f, 2.8f});
  wake.add<engine::ParticleSystem>(engine::ParticleSystemDesc{
      .max_particles = 80, .emission_rate = 30, .lifetime_min = 1.0f, .lifetime_max = 1.5f, .speed_min = 0.2f,
      .speed_max = 0.6f, .min_size = 0.4f, .max_size = 0.8f, .start_color = {0.9f, 0.95f, 1, 0.7f},
      .start_color_alt = {0.8f, 0.9f, 1, 0.5f}, .size_start = 0.5f, .size_end = 2.0f});
}

}  // namespace content::fleet_look

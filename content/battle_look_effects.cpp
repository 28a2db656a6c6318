// The battle's pooled effects: white water thrown up by a depth charge, a ship's fireball with its
// smoke, sparks and splash, and the deck gun's flak bursts (its bullet streak is the air war's).
#include "content/battle_look.h"
#include "content/battle_palette.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"

namespace content::look {

namespace {

using engine::MeshBuilder;
using engine::MeshPtr;
using engine::Object;
using glm::vec4;

// Builds every effect in the file from one short, non-looping, additive burst that the builders
// copy and then adjust field by field before adding it to an object. A builder first makes sure
// the painted textures are registered, then puts one particle system on the root and the others on
// child parts, so each layer keeps its own settings. Smoke starts from the same burst, and the
// white water is shared by the depth charge and both ship explosions.
engine::ParticleSystemDesc burst_desc(vec4 from, vec4 to, float size, float speed, float life) {
  // The arguments are upper bounds: size 6, speed 14 and life 1 give sizes 3.6 to 6, speeds 5.6 to
  // 14 and lifetimes 0.6 to 1 second, born within a radius of 1.8.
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
  // Additive blending can only brighten what is behind it, so dark smoke would hardly show without
  // this.
  d.blend = engine::Blend::Alpha;
  d.texture = "battle/puff";
  // Negative gravity lifts the puffs; the burst's own value of 2 would pull them down.
  d.gravity = -1.8f;
  d.drag = 1.2f;
  d.size_start = 0.5f;
  d.size_end = 2.6f;
  d.color_end = {1, 1, 1, 0};
  return d;
}

// White water thrown up: a column, its spray and the foam it leaves.
void white_water(engine::World& w, Object& root, float scale, int column) {
  // Scale multiplies size and speed but not life or gravity, so a larger splash is thrown faster
  // without lasting longer: 1.5 gives speeds up to 22.5, 2.6 up to 39.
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
  // Integer division: a column of 40 allows 24 spray particles and one of 18 allows 13. The added
  // 4 keeps some spray for a very small column.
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
  // No vertical part, and no gravity above, so the foam spreads over the water.
  f.random_velocity = {1.5f, 0, 1.5f};
  f.size_start = 0.8f;
  f.size_end = 2.4f;
  f.blend = engine::Blend::Alpha;
  f.texture = "battle/puff";
  foam.add<engine::ParticleSystem>(f);
}

}  // namespace

void water_burst(engine::World& w, Object& root) {
  // Registers the puff texture that the column and foam name; once the mode's sky is registered it
  // returns at once, so calling it on every spawn is cheap.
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
  // With the longer duration below, smoke keeps pouring out after the flash: 14 a second for 1.2
  // seconds is about 17 puffs, within the limit of 24.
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
  // The splash has its own object because white_water adds a system to the object it is given, and
  // the root already carries the fire.
  white_water(w, splash, 1.1f, 18);
}

void sinking_burst(engine::World& w, Object& root) {
  ensure_art(w);
  // Twice the torpedo's fireball, taller smoke and a wide ring of white water: a ship going down
  // must read from the far lanes too.
  auto core = burst_desc({1, 0.86f, 0.45f, 1}, {1, 0.38f, 0.1f, 1}, 12.0f, 26, 1.4f);
  core.max_particles = 50;
  core.drag = 2.0f;
  core.gravity = -3;
  core.color_end = {1, 0.3f, 0.1f, 0};
  core.sorting_order = 1;
  root.add<engine::ParticleSystem>(core);

  Object& smoke = part(w, root, "Smoke");
  auto s = smoke_desc(40, {0.12f, 0.11f, 0.1f, 0.9f}, 12.0f, 5.0f);
  // Set after smoke_desc, which would otherwise leave the gentler lift of -1.8.
  s.gravity = -4;
  smoke.add<engine::ParticleSystem>(s);

  Object& debris = part(w, root, "Debris");
  auto k = burst_desc({1, 0.8f, 0.5f, 1}, {0.5f, 0.3f, 0.2f, 1}, 1.2f, 40, 1.8f);
  k.max_particles = 40;
  k.shape = engine::ParticleShape::Cone;
  k.shape_angle = 65;
  k.gravity = 22;
  k.drag = 0.3f;
  k.size_end = 0.5f;
  // Alpha blending lets the darker brown pieces cover what is behind them instead of glowing.
  k.blend = engine::Blend::Alpha;
  debris.add<engine::ParticleSystem>(k);

  Object& splash = part(w, root, "Splash");
  white_water(w, splash, 2.6f, 40);
}

void flak_burst(engine::World& w, Object& root) {
  ensure_art(w);
  root.add<engine::ParticleSystem>(smoke_desc(14, {0.12f, 0.12f, 0.13f, 0.9f}, 4.0f, 2.2f));
  Object& flash = part(w, root, "Flash");
  // At most 2 units a second for a quarter of a second moves a particle half a unit, far less than
  // its size, so it reads as a flash in place.
  auto f = burst_desc({1, 0.92f, 0.6f, 1}, {1, 0.6f, 0.25f, 1}, 5.0f, 2, 0.25f);
  f.max_particles = 6;
  flash.add<engine::ParticleSystem>(f);
  Object& sparks = part(w, root, "Sparks");
  // Keeps the burst's sphere shape, unlike the ships' cones, so sparks leave in all directions.
  auto k = burst_desc({1, 0.85f, 0.5f, 1}, {1, 0.55f, 0.2f, 1}, 0.5f, 14, 0.7f);
  k.max_particles = 12;
  k.gravity = 6;
  k.size_end = 0.5f;
  sparks.add<engine::ParticleSystem>(k);
}

}  // namespace content::look

// What the battle's textures, meshes and effects share: the day's palettes, where the backdrop
// stands, and the helpers that hang parts on an object and register the painted textures.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/world.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace content::art_cache {
struct Store;
}

namespace content::look {

// Where the backdrop stands and how far it reaches, in world units.
inline constexpr float k_sky_z = 900;
inline constexpr float k_sky_half_width = 1500;
inline constexpr float k_sky_bottom = -40, k_sky_top = 720;
// The sky's height in the picture is measured from the horizon up to the top of a 4:3 screen.
inline constexpr float k_sky_span = 480;
// The battle camera: where it stands, how far it looks down and its lens. The sky backdrop is
// fitted to it, and the sky is painted for what it sees.
inline constexpr glm::vec3 k_camera_at{0, 20, 19.92f};
inline constexpr float k_camera_pitch = 10, k_camera_fov = 60;
// The sky's own layer: the backdrop behind everything else.
inline constexpr int k_layer_backdrop = 30;
// Where a point of the fitted backdrop (u, v in 0..1 over the screen from 200 px up, at 4:3)
// falls on the far sky the palettes describe: x across and y up at depth k_sky_z.
glm::vec2 backdrop_to_sky(float u, float v);
// The sun's place on the backdrop (across 0..1, height over the span) in each mode.
inline constexpr glm::vec2 k_sun_classic{0.57f, 0.22f};
inline constexpr glm::vec2 k_sun_mayhem{0.38f, 0.07f};

struct Palette {
  glm::vec3 haze, mid, top;        // sky from the horizon up
  glm::vec3 sun, glow;
  glm::vec3 cloud_light, cloud_shadow;
  glm::vec3 sea;                   // the water's colour where it is near
  glm::vec3 coast;                 // far land on the horizon
  glm::vec3 ambient, light;
  glm::vec2 sun_at;
};
const Palette& palette(bool mayhem);

// A smooth step from a to b (either way round).
float smooth(float a, float b, float x);

// A child object on its parent's layer.
engine::Object& part(engine::World& w, engine::Object& parent, const char* name);
engine::MeshRenderer& draw(engine::Object& o, const engine::MeshPtr& mesh, bool transparent = false, bool lit = true);

// Registers the painted textures with a renderer that draws, once per world.
void ensure_art(engine::World& w);
// Paints (or reads back) the pictures of both modes' battles, from any thread, so that a later
// ensure_art finds them made.
void paint_battle_art(const art_cache::Store& store);

}  // namespace content::look

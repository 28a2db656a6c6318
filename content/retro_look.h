// The Retro field's look, drawn in code at start-up: pixel-art pictures of the six ship kinds, the
// two Medusas, the submarine, torpedoes and charges, the on-screen buttons and the field's
// decorations, packed into one atlas texture so the whole field draws in a few batches; and the
// three explosions' particle pictures.
#pragma once

#include <glm/vec2.hpp>
#include <string_view>

namespace engine {
class RenderSystem;
}
namespace engine::ui {
class Atlas;
}

namespace content::retro_look {

inline constexpr std::string_view k_atlas_texture = "retro_atlas";
// Particle pictures of the three explosions, in the order of the effect types, and the bubbles.
inline constexpr std::string_view k_blast_textures[3] = {"retro_blast_mine", "retro_blast_sub", "retro_blast_ship"};
inline constexpr std::string_view k_bubble_texture = "retro_bubble";

// Every art pixel is drawn this many field units wide.
inline constexpr float k_pixel = 3;

// Draws the pictures once per render system and registers them in the atlas.
void fill(engine::ui::Atlas& atlas, engine::RenderSystem* render);

// The size in field units of a picture registered by fill(); zero for an unknown name.
glm::vec2 size_of(std::string_view sprite);

}  // namespace content::retro_look

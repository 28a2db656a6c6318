// How the high-score screen looks: the board's frame and its lit row bar, the name plate and the
// please-wait plate (UI pictures painted in code), and the 3D parts: key caps, the keyboard's base
// and the slowly turning globe shown beside the global table.
#pragma once

#include <glm/vec2.hpp>
#include <string_view>

#include "engine/core/world.h"
#include "engine/render/mesh.h"

namespace content::scores_look {

inline constexpr const char* k_board = "ScoreBoard";
inline constexpr const char* k_row_bar = "ScoreRowBar";
inline constexpr const char* k_name_plate = "ScoreNamePlate";
inline constexpr const char* k_wait_plate = "ScoreWaitPlate";
inline constexpr const char* k_backdrop = "MenuBackdrop";

// The board on the layout: its size, where its first row sits (from the board's middle) and the
// distance between rows.
inline constexpr glm::vec2 k_board_size{720, 600};
inline constexpr float k_first_row_y = 174;
inline constexpr float k_row_height = 46;

// Registers the screen's pictures (and the front end's and HUD's, which it shares) unless the
// world has them already.
void add_art(engine::World& world);

// The key caps: a bevelled cap of a given width (in keyboard units), shared by every key of it.
engine::MeshPtr key_cap(float width, glm::vec4 colour);
engine::MeshPtr keyboard_base(glm::vec2 size);
engine::MeshPtr globe(float radius);

}  // namespace content::scores_look

// The front end's pictures: the sea backdrop, the instrument-panel plates, the mode buttons, the
// brass knob, the toggle switches and their lamps, and the boot screen's submarine. All are drawn
// in code into textures (kept in the data folder's cache) and named in the UI atlas; a world gets
// each once.
#pragma once

#include <glm/vec4.hpp>
#include <span>

#include "content/paint.h"
#include "engine/core/world.h"

namespace content::menu_art {

// The front end's palette (content/paint.h) as the menu's labels use it.
using paint::k_abyss;
using paint::k_brass;
using paint::k_ivory;
using paint::k_sonar;
inline constexpr glm::vec4 k_steel_text{0.66f, 0.76f, 0.82f, 1};

// Registers the texture and sprite names of the front end that the world has not got yet: all of
// them, or only those named.
void add(engine::World& world, std::span<const char* const> only = {});

// What the boot screen shows.
inline constexpr const char* k_boot_pictures[] = {"MenuBackdrop", "BootSubmarine"};

}  // namespace content::menu_art

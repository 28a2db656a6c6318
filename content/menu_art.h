// The front end's pictures: the sea backdrop, the instrument-panel plates, the mode buttons, the
// brass knob, the toggle switches and their lamps, and the boot screen's submarine. All are drawn
// in code into textures and named in the UI atlas; a world gets them once.
#pragma once

#include <glm/vec4.hpp>

#include "content/paint.h"
#include "engine/core/world.h"

namespace content::menu_art {

// The front end's palette (content/paint.h) as the menu's labels use it.
using paint::k_abyss;
using paint::k_brass;
using paint::k_ivory;
using paint::k_sonar;
inline constexpr glm::vec4 k_steel_text{0.66f, 0.76f, 0.82f, 1};

// Registers every texture and sprite name of the front end, unless the world has them already.
void add(engine::World& world);

}  // namespace content::menu_art

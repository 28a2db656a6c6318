// The front end's pictures: the sea backdrop, the instrument-panel plates, the mode buttons, the
// brass knob, the toggle switches and their lamps, and the boot screen's submarine. All are drawn
// in code into textures and named in the UI atlas; a world gets them once.
#pragma once

#include <glm/vec4.hpp>

#include "engine/core/world.h"

namespace content::menu_art {

// The front end's palette: deep water, brass fittings, sonar green.
inline constexpr glm::vec4 k_abyss{0.02f, 0.06f, 0.12f, 1};
inline constexpr glm::vec4 k_ivory{0.96f, 0.93f, 0.84f, 1};
inline constexpr glm::vec4 k_brass{0.86f, 0.68f, 0.34f, 1};
inline constexpr glm::vec4 k_sonar{0.42f, 1.0f, 0.70f, 1};
inline constexpr glm::vec4 k_steel_text{0.66f, 0.76f, 0.82f, 1};

// Registers every texture and sprite name of the front end, unless the world has them already.
void add(engine::World& world);

}  // namespace content::menu_art

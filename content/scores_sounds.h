// The high-score screen's sounds, synthesized: the key click, the keyboard's arrival and
// departure, and the board's clank as it flies in or out. Registered by the names the screen
// plays them by.
#pragma once

#include "engine/core/world.h"

namespace content::scores_sounds {

// Adds the clips the audio system does not have yet.
void add(engine::World& world);

}  // namespace content::scores_sounds

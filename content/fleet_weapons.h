// The fleet's weapon templates ("depthcharge", "AT4Shell", "Flame", "tigerfishPT", "tigerfishPT2",
// the "Escaped" notice) and the two pool items the battle scene fills its Shell and Flash pools with.
#pragma once

#include "engine/core/world.h"
#include "game/battle/layers.h"

namespace content::fleet_weapons {

// Which of the fleet's layers touch: the projectiles pass through the sea (they watch their own
// height) and each other, but a ship in a nearer lane can catch one; the vessels pass through the
// sea and each other.
void set_collisions(engine::World& w);

void shell_item(engine::World& w, engine::Object& root);
void flash_item(engine::World& w, engine::Object& root);

}  // namespace content::fleet_weapons

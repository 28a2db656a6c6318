// The fleet's weapon templates ("depthcharge", "AT4Shell", "Flame", "tigerfishPT", "tigerfishPT2",
// the "Escaped" notice) and the two pool items the battle scene fills its Shell and Flash pools with.
#pragma once

#include "engine/core/world.h"

namespace content::fleet_weapons {

// Physics layers of the fleet: the vessels, and everything they fire at the player.
inline constexpr int k_layer_ship = 9;
inline constexpr int k_layer_enemy_weapon = 12;

void shell_item(engine::World& w, engine::Object& root);
void flash_item(engine::World& w, engine::Object& root);

}  // namespace content::fleet_weapons

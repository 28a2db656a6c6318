// The air war in the battle scenes: the deck gun on the submarine, the flight paths' control
// objects and drop zones, and the pool items of the gun's bullets and flak bursts.
#pragma once

#include "engine/core/world.h"

namespace content::air_war {

// Into a battle scene: the gun on `sub`'s deck, the paths and their drop zones, and which of the
// air war's layers touch.
void dress(engine::World& w, engine::Object& sub);

void bullet_item(engine::World& w, engine::Object& root);
void flak_item(engine::World& w, engine::Object& root);

}  // namespace content::air_war

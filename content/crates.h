// The battle's supply drops and mines: the templates "HealthCrate", "healthexplosion", "Mine" and
// "MineSplash", and what a battle scene needs for them.
#pragma once

#include "engine/core/world.h"

namespace content::crates {

struct BattleParts {
  engine::Object* game = nullptr;           // the controller's object, "Game"
  engine::Object* submarine = nullptr;      // where crates come down
  engine::Object* health_button = nullptr;  // the HUD's two launcher buttons
  engine::Object* mine_button = nullptr;
};

// The mine launcher and its launch point, the hull the crates land on, which layers of theirs
// touch what, and the cool-down shades over both launcher buttons.
void equip_battle(engine::World& w, const BattleParts& parts);

}  // namespace content::crates

// How the air war looks: the enemy fighter and the friendly supply aircraft (nose towards -z, the
// way their behaviours fly them), the convoy crate under its parachute, the deck gun on the
// submarine, the bullet's streak, and the effects of a wreck hitting the sea and a crate collected.
#pragma once

#include "engine/core/world.h"

namespace engine {
class ParticleSystem;
}

namespace content::air_look {

struct Aircraft {
  engine::Object* prop = nullptr;
  engine::ParticleSystem* smoke = nullptr;
  engine::ParticleSystem* fire = nullptr;
};

Aircraft fighter(engine::World& w, engine::Object& root);
Aircraft transport(engine::World& w, engine::Object& root);
// The crate and its parachute canopy (returned, to be hidden when the crate is in the water).
engine::Object& crate(engine::World& w, engine::Object& root);

struct DeckGun {
  engine::Object* mount = nullptr;  // turns to the shot
  engine::ParticleSystem* flash = nullptr;
};
DeckGun deck_gun(engine::World& w, engine::Object& root);

void bullet_streak(engine::World& w, engine::Object& root);
void splash(engine::World& w, engine::Object& root);
void heal(engine::World& w, engine::Object& root);
// A translucent box the size of a drop zone, for --show-paths.
void drop_zone(engine::World& w, engine::Object& root, glm::vec3 size);

}  // namespace content::air_look

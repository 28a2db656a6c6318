// How the surface fleet and its weapons look: low-poly vessel models built in code and shared by
// every copy, the damage fire and smoke, and the projectiles' models and trails. The crossing
// vessels lie along their local x with the bow at -x; the enemy submarine's bow is at +z.
#pragma once

#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "game/battle/tables.h"

namespace content::fleet_look {

// The vessel's model on a child "Model"; `visible` false leaves its renderer off until the vessel
// switches it on at start-up.
engine::Object& vessel_model(engine::World& w, engine::Object& root, ShipTypes type, bool visible);
// Length, height above the waterline and beam of a vessel's hull, for its collider.
glm::vec3 hull_size(ShipTypes type);

engine::ParticleSystemDesc fire_desc(float spread);
engine::ParticleSystemDesc smoke_desc(float spread);

void depth_charge(engine::World& w, engine::Object& root);
void missile(engine::World& w, engine::Object& root);
void launch_flame(engine::World& w, engine::Object& root);
void shell(engine::World& w, engine::Object& root);
void gun_flash(engine::World& w, engine::Object& root);
void enemy_torpedo(engine::World& w, engine::Object& root);

}  // namespace content::fleet_look

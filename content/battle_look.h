// How the battle looks: a bright day over the lanes for Classic and a smoky dusk for Mayhem; the
// sea and sky, the player's submarine and arrow, torpedoes, and the pooled effects. Models are
// low-poly meshes built in code and shared by every copy (battle_look_meshes.cpp), textures are
// painted once per run (battle_look_textures.cpp), effects are particle bursts
// (battle_look_effects.cpp).
#pragma once

#include "engine/core/world.h"

namespace content::look {

void dress_battle(engine::World& w, bool mayhem);
void sea_surface(engine::World& w, engine::Object& sea);
// On slow machines (the low-quality setting or --low-quality): the cheapest shading for the sky,
// the sea and the deep, and the sea's glints and the sun's path left out. Call after the sea.
void optimise_if_asked(engine::World& w);
void player_submarine(engine::World& w, engine::Object& sub);
void aiming_arrow(engine::World& w, engine::Object& arrow);
void torpedo(engine::World& w, engine::Object& root);

void water_burst(engine::World& w, engine::Object& root);
void fireball(engine::World& w, engine::Object& root);
// The bigger burst of a ship going down.
void sinking_burst(engine::World& w, engine::Object& root);
void flak_burst(engine::World& w, engine::Object& root);

}  // namespace content::look

// The front end's sounds, synthesized: the menu's music loop, the switch click, the start of a
// game and the change of difficulty. Registered with the world's audio system by name.
#pragma once

#include "engine/core/world.h"

namespace content::menu_sounds {

inline constexpr const char* k_music = "MenuMusic";
inline constexpr const char* k_click = "MenuClick";
inline constexpr const char* k_play = "MenuPlay";
inline constexpr const char* k_change_hardness = "MenuChangeHardness";
inline constexpr const char* k_title = "TitlePing";

// Adds the clips the audio system does not have yet.
void add(engine::World& world);
// Adds only the title's ping, the one sound the boot screen plays.
void add_title(engine::World& world);

}  // namespace content::menu_sounds

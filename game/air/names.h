// Names the air, supply and mine behaviours look up at run time: templates they create, scene
// objects they find and messages they answer. The catalogue test checks each is registered.
#pragma once

namespace air_names {

// Templates.
inline constexpr const char* k_health_crate = "HealthCrate";
inline constexpr const char* k_health_explosion = "healthexplosion";
inline constexpr const char* k_mine = "Mine";
inline constexpr const char* k_mine_splash = "MineSplash";

// Scene objects.
inline constexpr const char* k_game_object = "Game";
inline constexpr const char* k_mines_object = "Mines";
inline constexpr const char* k_mine_launch_point = "MineLaunchPoint";

// Messages.
inline constexpr const char* k_set_root = "SetRoot";
inline constexpr const char* k_on_launch_mine = "OnLaunchMine";
inline constexpr const char* k_explode = "Explode";

}  // namespace air_names

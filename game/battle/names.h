// The names a battle looks up at run time: its two scenes, the templates it creates, and the
// messages its objects send each other. Content registers the scenes and templates under these
// names, and a test checks that the catalogue has every one listed at the end.
#pragma once

#include <array>

namespace battle::names {

// Scenes.
inline constexpr const char* gamescene = "gamescene";
inline constexpr const char* gamesceneMayhem = "gamesceneMayhem";

// Templates: the level banner, the player's torpedo and the nine vessels of the ship catalogue.
inline constexpr const char* Level = "Level";
inline constexpr const char* Tigerfish = "Tigerfish";
inline constexpr const char* ship_ptboat = "ship_ptboat";
inline constexpr const char* ship_frigate = "ship_frigate";
inline constexpr const char* ship_destroyer = "ship_destroyer";
inline constexpr const char* ship_ptboat2 = "ship_ptboat2";
inline constexpr const char* ship_destroyer2 = "ship_destroyer2";
inline constexpr const char* ship_cargo = "ship_cargo";
inline constexpr const char* ship_destroyer3 = "ship_destroyer3";
inline constexpr const char* ship_ptboat3 = "ship_ptboat3";
inline constexpr const char* ship_SubU212 = "ship_SubU212";
// Each effect pool's template is named like its PoolName, in that order.
inline constexpr std::array<const char*, 6> pools{"ChargeExplosion", "Flak",  "Bullet",
                                                  "Flash",           "Shell", "ShipExplosion"};

// Messages. A new ship's set-up, in the order the controller sends it.
inline constexpr const char* SetRoot = "SetRoot";
inline constexpr const char* SetXrange = "SetXrange";
inline constexpr const char* SetLane = "SetLane";
inline constexpr const char* SetBarrageChance = "SetBarrageChance";
inline constexpr const char* SetNumBarrages = "SetNumBarrages";
// The level number for the banner.
inline constexpr const char* SetValue = "SetValue";
// Sent to a pooled effect as it is handed out.
inline constexpr const char* Explode = "Explode";
inline constexpr const char* Init = "Init";
inline constexpr const char* Fire = "Fire";
// The HUD's buttons.
inline constexpr const char* OnLaunchHealthCreatePressed = "OnLaunchHealthCreatePressed";
inline constexpr const char* OnPausePressed = "OnPausePressed";
// The pause panel's buttons.
inline constexpr const char* OnResumePressed = "OnResumePressed";
inline constexpr const char* OnMenuPressed = "OnMenuPressed";

inline constexpr std::array scenes{gamescene, gamesceneMayhem};
inline constexpr std::array templates{Level,           Tigerfish,    ship_ptboat,     ship_frigate,
                                      ship_destroyer,  ship_ptboat2, ship_destroyer2, ship_cargo,
                                      ship_destroyer3, ship_ptboat3, ship_SubU212};

}  // namespace battle::names

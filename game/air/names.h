// The names of the air war and the crates that the battle looks up at run time. Content registers
// the templates under these names, and a test checks that the catalogue has every one listed at
// the end.
#pragma once

#include <array>

namespace air::names {

// Templates: the attack aircraft, the supply aircraft, the health crate and its burst, the
// player's mine and its splash.
inline constexpr const char* zero = "zero";
inline constexpr const char* P51 = "P51";
inline constexpr const char* HealthCrate = "HealthCrate";
inline constexpr const char* healthexplosion = "healthexplosion";
inline constexpr const char* Mine = "Mine";
inline constexpr const char* MineSplash = "MineSplash";
// What the supply aircraft drops, what a collected crate shows, and a wreck meeting the sea.
inline constexpr const char* ConvoyCrate = "ConvoyCrate";
inline constexpr const char* ConvoyHeal = "ConvoyHeal";
inline constexpr const char* SplashEffect = "SplashEffect";

// Scene objects that carry the flight paths' control points: "Path" + path digit + point digit
// (Path00..Path35) and "P51Path0" + point digit; and the line object made for each path.
inline constexpr const char* Path = "Path";
inline constexpr const char* P51Path0 = "P51Path0";
inline constexpr const char* Spline = "Spline";
// Scene objects the mine launcher finds or is found by.
inline constexpr const char* GameObject = "Game";
inline constexpr const char* MinesObject = "Mines";
inline constexpr const char* MineLaunchPoint = "MineLaunchPoint";

// Tags the autopilot aims by.
inline constexpr const char* Airplane = "Airplane";
inline constexpr const char* ConvoyCrateTag = "ConvoyCrate";

// Messages: the mine button's press.
inline constexpr const char* OnLaunchMine = "OnLaunchMine";

// A piece of wreckage that an explosion throws out.
inline constexpr const char* Debris = "Debris";

inline constexpr std::array<const char*, 0> scenes{};
inline constexpr std::array templates{zero,       P51,         HealthCrate, healthexplosion, Mine,
                                      MineSplash, ConvoyCrate, ConvoyHeal,  SplashEffect,    Debris};

}  // namespace air::names

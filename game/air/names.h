// The names of the air war and the crates that the battle looks up at run time. Content registers
// the templates under these names, and a test checks that the catalogue has every one listed at
// the end.
#pragma once

#include <array>

namespace air::names {

// Templates: the attack aircraft, the supply aircraft and the health crate.
inline constexpr const char* zero = "zero";
inline constexpr const char* P51 = "P51";
inline constexpr const char* HealthCrate = "HealthCrate";
// What the supply aircraft drops, what a collected crate shows, and a wreck meeting the sea.
inline constexpr const char* ConvoyCrate = "ConvoyCrate";
inline constexpr const char* ConvoyHeal = "ConvoyHeal";
inline constexpr const char* SplashEffect = "SplashEffect";

// Scene objects that carry the flight paths' control points: "Path" + path digit + point digit
// (Path00..Path35) and "P51Path0" + point digit; and the line object made for each path.
inline constexpr const char* Path = "Path";
inline constexpr const char* P51Path0 = "P51Path0";
inline constexpr const char* Spline = "Spline";

// Tags the autopilot aims by.
inline constexpr const char* Airplane = "Airplane";
inline constexpr const char* ConvoyCrateTag = "ConvoyCrate";

// A piece of wreckage that an explosion throws out.
inline constexpr const char* Debris = "Debris";

inline constexpr std::array<const char*, 0> scenes{};
inline constexpr std::array templates{zero, P51, HealthCrate, ConvoyCrate, ConvoyHeal, SplashEffect, Debris};

}  // namespace air::names

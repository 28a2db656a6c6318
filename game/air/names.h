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
// A piece of wreckage that an explosion throws out.
inline constexpr const char* Debris = "Debris";

inline constexpr std::array<const char*, 0> scenes{};
inline constexpr std::array templates{zero, P51, HealthCrate, Debris};

}  // namespace air::names

// The names of the Retro game that others look up at run time. Content registers the scene under
// this name, and a test checks that the catalogue has every one listed at the end.
#pragma once

#include <array>

namespace retro::names {

// Scenes.
inline constexpr const char* RetroGame = "RetroGame";

inline constexpr std::array scenes{RetroGame};
inline constexpr std::array<const char*, 0> templates{};

}  // namespace retro::names

// The names of the high-score screen that others look up at run time. Content registers the scene
// under this name, and a test checks that the catalogue has every one listed at the end.
#pragma once

#include <array>

namespace scores::names {

// Scenes.
inline constexpr const char* HighScores = "HighScores";

inline constexpr std::array scenes{HighScores};
inline constexpr std::array<const char*, 0> templates{};

}  // namespace scores::names

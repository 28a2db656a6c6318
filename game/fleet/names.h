// The names the fleet looks up at run time: what the vessels fire and leave behind, and the
// message that ties a launch flame to its launcher. Content registers the templates under these
// names, and a test checks that the catalogue has every one listed at the end.
#pragma once

#include <array>

namespace fleet::names {

// Templates.
inline constexpr const char* depthcharge = "depthcharge";
inline constexpr const char* AT4Shell = "AT4Shell";
inline constexpr const char* Flame = "Flame";
inline constexpr const char* tigerfishPT = "tigerfishPT";
inline constexpr const char* tigerfishPT2 = "tigerfishPT2";
inline constexpr const char* Escaped = "Escaped";

// Messages.
inline constexpr const char* SetTrackObject = "SetTrackObject";

inline constexpr std::array<const char*, 0> scenes{};
inline constexpr std::array templates{depthcharge, AT4Shell, Flame, tigerfishPT, tigerfishPT2, Escaped};

}  // namespace fleet::names

// The names the air war looks up at run time: its templates, the scene objects that carry the
// flight paths' control points, and the tags the autopilot aims by.
#pragma once

namespace air_names {

// Templates.
inline constexpr const char* k_zero = "zero";                // the attack aircraft
inline constexpr const char* k_p51 = "P51";                  // the supply aircraft
inline constexpr const char* k_convoy_crate = "ConvoyCrate";  // dropped by the supply aircraft
inline constexpr const char* k_convoy_heal = "ConvoyHeal";    // shown when a crate is shot
inline constexpr const char* k_splash_effect = "SplashEffect";  // a wreck meeting the sea
inline constexpr const char* k_enemy_torpedo = "tigerfishPT";   // what an aircraft drops

// Scene objects: "Path" + path digit + point digit (Path00..Path35), "P51Path0" + point digit.
inline constexpr const char* k_path_prefix = "Path";
inline constexpr const char* k_p51_path_prefix = "P51Path0";
// The line object made for each flight path.
inline constexpr const char* k_spline = "Spline";

// Tags.
inline constexpr const char* k_airplane_tag = "Airplane";
inline constexpr const char* k_crate_tag = "ConvoyCrate";

}  // namespace air_names

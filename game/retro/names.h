// Names the Retro game looks up at run time: its scene, the templates its pools copy, the
// messages a launched ship is set up with, the tags its contacts are told apart by, the fire
// button's two pictures and the sorting layer of its weapons' effects.
#pragma once

#include <array>
#include <string_view>

namespace retro_names {

inline constexpr std::string_view k_scene = "RetroGame";
// Where a finished game goes; the high-score screen's own scene.
inline constexpr std::string_view k_scene_high_scores = "HighScores";

// Each pool kind is a scene object "<name>Template" whose copies are named "<name>0" ... "<name>5".
inline constexpr std::array<std::string_view, 8> k_ship_names{
    "RetroPTBoat", "RetroFrigate", "RetroDestroyer", "RetroBattleShip",
    "RetroCarrier", "RetroSub", "RetroMedusaBlue", "RetroMedusaRed"};
inline constexpr std::array<std::string_view, 8> k_ship_templates{
    "RetroPTBoatTemplate",     "RetroFrigateTemplate", "RetroDestroyerTemplate",  "RetroBattleShipTemplate",
    "RetroCarrierTemplate",    "RetroSubTemplate",     "RetroMedusaBlueTemplate", "RetroMedusaRedTemplate"};
inline constexpr std::string_view k_charge_template = "ChargeTemplate";
inline constexpr std::string_view k_charge_prefix = "Charge";
// The three explosions, in the order of RetroEffects::EffectTypes.
inline constexpr std::array<std::string_view, 3> k_effect_templates{"RetroMineExplosion", "RetroSubHitExplosion",
                                                                     "RetroShipHitExplosion"};

inline constexpr std::string_view k_msg_set_lane = "SetLane";
inline constexpr std::string_view k_msg_set_barrage_chance = "SetBarrageChance";
inline constexpr std::string_view k_msg_set_num_barrages = "SetNumBarrages";
inline constexpr std::string_view k_msg_set_max_in_a_barrage = "SetMaxInABarrage";

inline constexpr std::string_view k_tag_friendly = "RetroFriendly";
inline constexpr std::string_view k_tag_torpedo = "RetroTorpedo";
inline constexpr std::string_view k_tag_enemy_weapon = "RetroEnemyWeapon";
inline constexpr std::string_view k_sorting_layer_enemy_weapon = "RetroEnemyWeapon";

inline constexpr std::string_view k_sprite_fire_on = "ButtonFireOn";
inline constexpr std::string_view k_sprite_fire_off = "ButtonFireOff";

// Stored settings: plain ones, then the secured score the high-score screen reads.
inline constexpr std::string_view k_key_icade_wanted = "iCadeWanted";
inline constexpr std::string_view k_key_volume = "Volume";
inline constexpr std::string_view k_key_current_score = "CurrentScore";

// The on-screen buttons' handlers, bound by name in the scene.
inline constexpr std::string_view k_on_left_pressed = "OnLeftPressed";
inline constexpr std::string_view k_on_left_released = "OnLeftReleased";
inline constexpr std::string_view k_on_right_pressed = "OnRightPressed";
inline constexpr std::string_view k_on_right_released = "OnRightReleased";
inline constexpr std::string_view k_on_fire_pressed = "OnFirePressed";
inline constexpr std::string_view k_on_fire_released = "OnFireReleased";

}  // namespace retro_names

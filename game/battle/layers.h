// The battle's physics layers: contacts and the collision matrix tell its objects apart by them.
#pragma once

inline constexpr int k_layer_sea = 4;           // the sea surface
inline constexpr int k_layer_mine = 8;          // the player's mines
inline constexpr int k_layer_ship = 9;          // the vessels
inline constexpr int k_layer_torpedo = 10;      // the player's torpedoes
inline constexpr int k_layer_submarine = 11;    // the player's hull, where health crates come down
inline constexpr int k_layer_enemy_weapon = 12; // depth charges, shells, missiles, enemy torpedoes
inline constexpr int k_layer_gunshot = 13;      // the deck gun's shots
inline constexpr int k_layer_air = 14;          // the attack aircraft
inline constexpr int k_layer_dropzone = 15;     // the drop zones along the attack paths (triggers)
inline constexpr int k_layer_supply = 16;       // the convoy crate
inline constexpr int k_layer_crate = 17;        // health crates falling to the submarine

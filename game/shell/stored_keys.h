// The keys the game keeps in the secured store, with what each holds, for tools that show or
// change them (`brinewake prefs`).
#pragma once

#include <string_view>

struct SecuredKey {
  const char* name;
  const char* holds;
};

inline constexpr SecuredKey k_secured_keys[] = {
    {"CurrentScore", "the final score of the last game"},
    {"Rank", "the player's rank, 0 (Midshipman) to 10"},
    {"HSGroup", "the high-score group, 0 to 99"},
    {"Mayhem", "1 when the last battle chosen was Mayhem"},
    {"Retro", "1 when the last game chosen was Retro"},
    {"HardnessLevel", "1 for the easier battle"},
};

inline constexpr bool is_secured_key(std::string_view key) {
  for (const SecuredKey& k : k_secured_keys)
    if (key == k.name) return true;
  return false;
}

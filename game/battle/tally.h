// BattleTally: what the player used and won in the running battle, for the run summary. The battle
// controller clears it when a battle starts.
#pragma once

struct BattleTally {
  static inline int crates_called = 0;    // health crates dropped
  static inline int health_restored = 0;  // hull points the crates gave back
  static inline int mines_laid = 0;       // mines thrown
  static inline int mine_kills = 0;       // vessels a mine sent down

  static void Reset() { crates_called = health_restored = mines_laid = mine_kills = 0; }
};

// Rank: the player's naval rank. It rises one step each time a finished game's score reaches the
// next rank's target. The rank object loads the level from the secured store when it starts; the
// high-score screen calls check_achievements with the final score when the player leaves it.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/behaviour.h"

class Rank final : public engine::Behaviour {
 public:
  struct rank_struct {
    int rank;                   // the rank number the row stands for
    int points;                 // the final score that raises the level from rank - 1 to rank
    std::string_view rank_txt;  // the title; shown only as its badge "Rank" + level
  };

  // While the level is n, row n is the target. Levels held run 0..10: the level rises only while
  // it is 9 or less, so "Grand Admiral" is a target never reached and "X" is never read.
  static constexpr std::array<rank_struct, 12> ranks{{
      {1, 20000, "Midshipman"},
      {2, 40000, "Sub-Lieutenant"},
      {3, 80000, "Lieutenant"},
      {4, 200000, "Lieutenant-Commander"},
      {5, 400000, "Commander"},
      {6, 500000, "Captain"},
      {7, 1000000, "Commodore"},
      {8, 2000000, "Rear-Admiral"},
      {9, 5000000, "Vice-Admiral"},
      {10, 6000000, "Admiral"},
      {11, 7000000, "Grand Admiral"},
      {12, 999999, "X"},
  }};
  static constexpr int k_highest_rising_level = 9;

  ~Rank() override;
  void start() override;
  void on_destroy() override;

  // One game's final score against the current target: at most one step up per call. Also keeps
  // the best score seen in the plain setting "Prevhighest".
  static void check_achievements(int currentscore);

  static Rank* instance;
  static int ranklevel;
  static int prevhighest;  // "Prevhighest" as read at start
};

// The Retro game's tuning: its ship-kind table and its twelve level rows, and the kill ladder
// that picks the row.
#pragma once

#include <array>
#include <span>

#include "game/battle/tables.h"

namespace retro_tables {

// The Retro fleet's kinds, also the index of its pools.
enum class ShipTypes : int {
  PTBOAT = 0,
  FRIGATE = 1,
  DESTROYER = 2,
  BATTLESHIP = 3,
  CARRIER = 4,
  SUB = 5,
  MEDUSABLUE = 6,
  MEDUSARED = 7,
};
inline constexpr int k_kinds = 8;

constexpr TABLEDEC_TAB row(ShipTypes t, int percent) { return {static_cast<int>(t), percent}; }

// One level's tuning; chances are out of 1000. AddingNChance is the chance, at a spawn tick with
// N ships in play, of adding another.
struct level_struct {
  int Index;
  int Adding1Chance;
  int Adding2Chance;
  int Adding3Chance;
  int Adding4Chance;
  int Adding5Chance;
  std::span<const TABLEDEC_TAB> Whatshiptab;
  int BarrageChance;
  int NumBarrages;
  int MaxInABarrage;

  constexpr level_struct(int index, int adding1chance, int adding2chance, int adding3chance, int adding4chance,
                         int adding5chance, std::span<const TABLEDEC_TAB> whatshiptab, int bar, int numbar,
                         int maxinabar)
      : Index(index), Adding1Chance(adding1chance), Adding2Chance(adding2chance), Adding3Chance(adding3chance),
        Adding4Chance(adding4chance), Adding5Chance(adding5chance), Whatshiptab(whatshiptab), BarrageChance(bar),
        NumBarrages(numbar), MaxInABarrage(maxinabar) {}
  constexpr int GetIndex() const { return Index; }
  // The chance of adding a ship when n (1..5) are in play; 0 outside.
  constexpr int adding_chance(int n) const {
    switch (n) {
      case 1: return Adding1Chance;
      case 2: return Adding2Chance;
      case 3: return Adding3Chance;
      case 4: return Adding4Chance;
      case 5: return Adding5Chance;
      default: return 0;
    }
  }
};

using S = ShipTypes;
// The submarine's row takes what the others leave: 10 %.
inline constexpr TABLEDEC_TAB WhatShipTab_1[] = {row(S::PTBOAT, 100),     row(S::FRIGATE, 200), row(S::DESTROYER, 200),
                                                 row(S::BATTLESHIP, 200), row(S::CARRIER, 200), row(S::SUB, 1000)};

//   Index  Add1  Add2  Add3  Add4  Add5  Whatshiptab     Barrage  NumBar  MaxInABarrage
inline constexpr std::array<level_struct, 12> levels{{
    {0,     0,    0,    0,    0,    0,    WhatShipTab_1,  200,     2,      4},
    {1,     500,  0,    0,    0,    0,    WhatShipTab_1,  100,     2,      4},
    {2,     500,  500,  0,    0,    0,    WhatShipTab_1,  50,      1,      4},
    {3,     500,  500,  0,    0,    0,    WhatShipTab_1,  100,     2,      4},
    {4,     500,  500,  250,  0,    0,    WhatShipTab_1,  100,     2,      5},
    {5,     500,  500,  500,  0,    0,    WhatShipTab_1,  200,     3,      6},
    {6,     500,  500,  250,  250,  0,    WhatShipTab_1,  50,      1,      6},
    {7,     500,  500,  250,  250,  250,  WhatShipTab_1,  100,     1,      8},
    {8,     700,  500,  500,  250,  250,  WhatShipTab_1,  100,     1,      8},
    {9,     800,  700,  500,  500,  250,  WhatShipTab_1,  100,     2,      8},
    {10,    900,  800,  500,  500,  500,  WhatShipTab_1,  100,     3,      8},
    {11,    900,  900,  500,  500,  500,  WhatShipTab_1,  150,     3,      9},
}};

// The first kill count of each row. Rows 8 and 9 share the stretch from 121 to 140 kills; row 9
// takes over at 131, halfway, so each of the two lasts ten kills.
inline constexpr std::array<int, 12> k_first_kills{0, 7, 21, 41, 61, 81, 91, 111, 121, 131, 141, 201};

constexpr int level_for_kills(int kills) {
  int row = 0;
  for (std::size_t i = 0; i < k_first_kills.size(); ++i)
    if (kills >= k_first_kills[i]) row = static_cast<int>(i);
  return row;
}

}  // namespace retro_tables

// The battle's tuning: the ship catalogue, the weighted ship-type tables and the Classic and
// Mayhem level rows, plus the two chance operations of Control that read them.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "game/battle/names.h"

// The battle's ship kinds; index of the ship catalogue.
enum class ShipTypes : int {
  PTBOAT = 0,
  FRIGATE = 1,
  DESTROYER = 2,
  PTBOAT2 = 3,
  DESTROYER2 = 4,
  CARGO = 5,
  DESTROYER3 = 6,
  PTBOAT3 = 7,
  SUBU212 = 8,
};

// One row of a weighted table: `retval` comes up with probability `percent` / 1000.
struct TABLEDEC_TAB {
  int retval;
  int percent;
  constexpr TABLEDEC_TAB(int Retval, int Percent) : retval(Retval), percent(Percent) {}
  constexpr TABLEDEC_TAB(ShipTypes Retval, int Percent) : retval(static_cast<int>(Retval)), percent(Percent) {}
};

// One row of the ship catalogue.
struct ships_struct {
  ShipTypes Type;
  float XSize;  // how far beyond the screen edge the ship is created
  float YPos;   // the height at which it is created
  std::string_view ResourceTxt;  // its template
};

// One level's tuning; chances are out of 1000.
struct level_struct {
  int Index;
  int Adding1Chance;
  int Adding2Chance;
  std::span<const TABLEDEC_TAB> Whatshiptab;
  int BarrageChance;
  int NumBarrages;
  int NumAirPlanes;
  int AirplaneChance;
  int MaxFriendly;
};

class Control {
 public:
  // Called once when a battle or retro scene starts.
  static void Init();
  // Weighted draw: a in 0..999 walks the rows, taking each row's percent off, and stops at the
  // first row that takes it below zero. Ties at a boundary go to the later row.
  static int tabledec(std::span<const TABLEDEC_TAB> list);
  // The same walk for a given a (what tabledec draws); for tests and replays.
  static int tabledec_at(std::span<const TABLEDEC_TAB> list, int a);
  // True with probability percent / 1000: a draw in 1..1000 at most `percent`.
  static bool perdec(int percent);
};

namespace battle_tables {

using P = ShipTypes;
namespace names = battle::names;
constexpr TABLEDEC_TAB SENTINEL{P::PTBOAT, 1000};

// Ship catalogue, indexed by ShipTypes.
inline constexpr std::array<ships_struct, 9> Ships{{
    {P::PTBOAT, 16, 2, names::ship_ptboat},
    {P::FRIGATE, 32, 3, names::ship_frigate},
    {P::DESTROYER, 24, 0, names::ship_destroyer},
    {P::PTBOAT2, 16, 3, names::ship_ptboat2},
    {P::DESTROYER2, 47, 0, names::ship_destroyer2},
    {P::CARGO, 29, 0, names::ship_cargo},
    {P::DESTROYER3, 47, 0, names::ship_destroyer3},
    {P::PTBOAT3, 16, 3, names::ship_ptboat3},
    {P::SUBU212, 16, 0, names::ship_SubU212},
}};

// Ship-type tables. Each ends in the sentinel row but the two one-row tables; the rows before the
// sentinel add up to exactly 1000, so the sentinel only keeps the walk inside the table.
inline constexpr TABLEDEC_TAB WhatShipTab_1[] = {{P::PTBOAT, 200}, {P::FRIGATE, 500}, {P::DESTROYER, 200}, {P::DESTROYER2, 100}, SENTINEL};
inline constexpr TABLEDEC_TAB WhatShipTab_2[] = {{P::PTBOAT, 270}, {P::FRIGATE, 370}, {P::DESTROYER, 270}, {P::DESTROYER2, 90}, SENTINEL};
inline constexpr TABLEDEC_TAB WhatShipTab_3[] = {{P::PTBOAT2, 1000}};
inline constexpr TABLEDEC_TAB WhatShipTab_4[] = {{P::PTBOAT, 320}, {P::FRIGATE, 270}, {P::DESTROYER, 320}, {P::DESTROYER2, 90}, SENTINEL};
inline constexpr TABLEDEC_TAB WhatShipTab_5[] = {{P::PTBOAT, 370}, {P::FRIGATE, 320}, {P::DESTROYER, 220}, {P::DESTROYER2, 90}, SENTINEL};
inline constexpr TABLEDEC_TAB WhatShipTab_6[] = {{P::PTBOAT, 300}, {P::FRIGATE, 300}, {P::DESTROYER, 300}, {P::DESTROYER2, 100}, SENTINEL};
inline constexpr TABLEDEC_TAB WhatShipTab_7[] = {{P::PTBOAT, 360}, {P::FRIGATE, 280}, {P::DESTROYER, 160}, {P::DESTROYER2, 200}, SENTINEL};
inline constexpr TABLEDEC_TAB WhatShipTab_8[] = {{P::PTBOAT, 90}, {P::FRIGATE, 360}, {P::DESTROYER, 450}, {P::DESTROYER2, 100}, SENTINEL};
inline constexpr TABLEDEC_TAB WhatShipTab_9[] = {{P::PTBOAT, 180}, {P::FRIGATE, 270}, {P::DESTROYER, 450}, {P::DESTROYER2, 100}, SENTINEL};
inline constexpr TABLEDEC_TAB WhatShipTab_10[] = {{P::PTBOAT, 500}, {P::FRIGATE, 500}, SENTINEL};
inline constexpr TABLEDEC_TAB WhatShipTab_11[] = {{P::PTBOAT, 180}, {P::FRIGATE, 270}, {P::DESTROYER, 350}, {P::DESTROYER2, 200}, SENTINEL};

inline constexpr TABLEDEC_TAB WhatShipTab_1M[] = {{P::PTBOAT, 200}, {P::FRIGATE, 400}, {P::DESTROYER3, 200}, {P::CARGO, 200}, SENTINEL};
inline constexpr TABLEDEC_TAB WhatShipTab_2M[] = {{P::PTBOAT, 270}, {P::FRIGATE, 370}, {P::DESTROYER3, 270}, {P::CARGO, 90}, SENTINEL};
inline constexpr TABLEDEC_TAB WhatShipTab_3M[] = {{P::PTBOAT3, 1000}};
inline constexpr TABLEDEC_TAB WhatShipTab_4M[] = {{P::PTBOAT, 310}, {P::FRIGATE, 200}, {P::DESTROYER, 300}, {P::DESTROYER3, 90}, {P::CARGO, 100}, SENTINEL};
inline constexpr TABLEDEC_TAB WhatShipTab_5M[] = {{P::PTBOAT, 310}, {P::FRIGATE, 300}, {P::DESTROYER, 200}, {P::DESTROYER3, 90}, {P::CARGO, 100}, SENTINEL};
inline constexpr TABLEDEC_TAB WhatShipTab_6M[] = {{P::PTBOAT, 300}, {P::FRIGATE, 250}, {P::DESTROYER, 250}, {P::DESTROYER3, 100}, {P::CARGO, 100}, SENTINEL};
inline constexpr TABLEDEC_TAB WhatShipTab_7M[] = {{P::PTBOAT, 300}, {P::FRIGATE, 280}, {P::DESTROYER, 160}, {P::DESTROYER3, 200}, {P::CARGO, 60}, SENTINEL};
inline constexpr TABLEDEC_TAB WhatShipTab_8M[] = {{P::PTBOAT, 90}, {P::FRIGATE, 350}, {P::DESTROYER, 400}, {P::DESTROYER3, 100}, {P::CARGO, 60}, SENTINEL};
inline constexpr TABLEDEC_TAB WhatShipTab_9M[] = {{P::PTBOAT, 160}, {P::FRIGATE, 250}, {P::DESTROYER, 430}, {P::DESTROYER3, 100}, {P::CARGO, 60}, SENTINEL};
inline constexpr TABLEDEC_TAB WhatShipTab_10M[] = {{P::PTBOAT, 150}, {P::FRIGATE, 300}, {P::DESTROYER, 200}, {P::DESTROYER3, 200}, {P::CARGO, 150}, SENTINEL};
inline constexpr TABLEDEC_TAB WhatShipTab_11M[] = {{P::PTBOAT, 400}, {P::FRIGATE, 400}, {P::CARGO, 200}, SENTINEL};
inline constexpr TABLEDEC_TAB WhatShipTab_12M[] = {{P::PTBOAT, 150}, {P::FRIGATE, 300}, {P::DESTROYER, 200}, {P::DESTROYER3, 200}, {P::CARGO, 150}, SENTINEL};

// Classic levels.
//   Index  Add1  Add2  Whatshiptab        Barrage  NumBar  Planes  PlaneChance  MaxFriendly
inline constexpr std::array<level_struct, 15> levels{{
    {0,     0,    0,    WhatShipTab_1,     75,      2,      0,      0,           0},
    {1,     500,  0,    WhatShipTab_2,     100,     2,      0,      0,           0},
    {2,     500,  500,  WhatShipTab_3,     50,      1,      0,      0,           0},
    {3,     500,  0,    WhatShipTab_4,     150,     2,      0,      0,           0},
    {4,     500,  250,  WhatShipTab_5,     100,     2,      0,      0,           0},
    {5,     500,  500,  WhatShipTab_6,     200,     3,      0,      0,           0},
    {6,     500,  500,  WhatShipTab_3,     50,      1,      0,      0,           0},
    {7,     500,  500,  WhatShipTab_7,     200,     3,      0,      0,           0},
    {8,     500,  500,  WhatShipTab_3,     50,      1,      0,      0,           0},
    {9,     500,  500,  WhatShipTab_8,     150,     3,      0,      0,           0},
    {10,    500,  500,  WhatShipTab_3,     75,      2,      0,      0,           0},
    {11,    500,  500,  WhatShipTab_9,     150,     3,      0,      0,           0},
    {12,    100,  500,  WhatShipTab_10,    175,     3,      0,      0,           0},
    {13,    500,  500,  WhatShipTab_11,    175,     4,      0,      0,           0},
    {14,    500,  500,  WhatShipTab_11,    150,     4,      0,      0,           0},
}};

// Mayhem levels.
//   Index  Add1  Add2  Whatshiptab        Barrage  NumBar  Planes  PlaneChance  MaxFriendly
inline constexpr std::array<level_struct, 15> levelsMayhem{{
    {0,     0,    0,    WhatShipTab_1M,    75,      2,      1,      100,         1},
    {1,     250,  0,    WhatShipTab_2M,    100,     2,      1,      100,         1},
    {2,     500,  250,  WhatShipTab_3M,    50,      1,      2,      200,         0},
    {3,     500,  0,    WhatShipTab_4M,    150,     2,      2,      100,         1},
    {4,     500,  250,  WhatShipTab_5M,    100,     2,      2,      100,         1},
    {5,     500,  500,  WhatShipTab_6M,    200,     3,      2,      100,         2},
    {6,     500,  500,  WhatShipTab_3M,    50,      1,      3,      250,         0},
    {7,     500,  500,  WhatShipTab_7M,    200,     3,      2,      100,         2},
    {8,     500,  500,  WhatShipTab_3M,    50,      1,      2,      300,         0},
    {9,     500,  500,  WhatShipTab_8M,    150,     3,      2,      100,         2},
    {10,    500,  500,  WhatShipTab_3M,    75,      2,      4,      350,         0},
    {11,    500,  500,  WhatShipTab_9M,    150,     3,      3,      100,         2},
    {12,    500,  500,  WhatShipTab_10M,   175,     3,      3,      100,         2},
    {13,    500,  500,  WhatShipTab_11M,   175,     3,      4,      100,         3},
    {14,    500,  500,  WhatShipTab_12M,   175,     4,      4,      150,         3},
}};

// Kill ladder: a level is reached when kills exceed its threshold. Level 9 starts above 130
// kills, halfway between its neighbours, so it lasts as long as the levels around it.
struct LadderStep {
  int level;
  int kills_exceed;
};
inline constexpr std::array<LadderStep, 14> KillLadder{{
    {1, 6}, {2, 20}, {3, 40}, {4, 60}, {5, 80}, {6, 90}, {7, 110},
    {8, 120}, {9, 130}, {10, 140}, {11, 200}, {12, 260}, {13, 320}, {14, 500},
}};

constexpr int level_for_kills(int kills) {
  int level = 0;
  for (const auto& s : KillLadder)
    if (kills > s.kills_exceed) level = s.level;
  return level;
}

// A walk that could leave its table, or whose rows do not come up as often as their percents say,
// would be a data fault; every table is checked when compiling. The rows before the sentinel (all
// rows of a one-row table) add up to exactly 1000.
constexpr bool table_closes(std::span<const TABLEDEC_TAB> t) {
  bool sentinel = t.size() > 1 && t.back().retval == SENTINEL.retval && t.back().percent == SENTINEL.percent;
  std::span<const TABLEDEC_TAB> rows = sentinel ? t.first(t.size() - 1) : t;
  int sum = 0;
  for (const auto& r : rows) {
    if (r.percent < 0) return false;
    sum += r.percent;
  }
  return sum == 1000;
}
constexpr bool all_tables_close() {
  for (const auto& l : levels)
    if (!table_closes(l.Whatshiptab)) return false;
  for (const auto& l : levelsMayhem)
    if (!table_closes(l.Whatshiptab)) return false;
  return true;
}
static_assert(all_tables_close(), "a ship-type table's rows before its sentinel must add up to 1000");

}  // namespace battle_tables

/*
 * Checks the tables that decide which ship appears, what each level allows and when a level is
 * reached, along with the chance roll used beside them. Weighted tables are read by passing a draw
 * from 0 to 999 to tabledec_at, which walks the row weights. Their weights must therefore add up
 * to 1000, a rule tested here at compile time. The remaining tests pin single values and the edges
 * between levels.
 */
#include "game/battle/tables.h"

#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace {

using namespace battle_tables;

// Passes the draw in by hand instead of rolling it, so each boundary can be hit exactly.
int pick(std::span<const TABLEDEC_TAB> t, int a) { return Control::tabledec_at(t, a); }
constexpr int T(ShipTypes s) { return static_cast<int>(s); }

TEST(Tables, WeightedDrawBoundariesGoToTheLaterRow) {
  struct Case {
    std::span<const TABLEDEC_TAB> table;
    int a;
    ShipTypes want;
  };
  // The first row of WhatShipTab_1 weighs 200, so draws 0 to 199 give PTBOAT and 200 is the first
  // to give FRIGATE.
  const Case cases[] = {
      {WhatShipTab_1, 0, ShipTypes::PTBOAT},      {WhatShipTab_1, 199, ShipTypes::PTBOAT},
      {WhatShipTab_1, 200, ShipTypes::FRIGATE},   {WhatShipTab_1, 999, ShipTypes::DESTROYER2},
      {WhatShipTab_11M, 999, ShipTypes::CARGO},   {WhatShipTab_3, 0, ShipTypes::PTBOAT2},
      {WhatShipTab_3, 999, ShipTypes::PTBOAT2},   {WhatShipTab_3M, 500, ShipTypes::PTBOAT3},
      {WhatShipTab_10, 500, ShipTypes::FRIGATE},  {WhatShipTab_4M, 999, ShipTypes::CARGO},
  };
  for (const auto& c : cases) EXPECT_EQ(pick(c.table, c.a), T(c.want)) << "a=" << c.a;
}

TEST(Tables, EveryTableReachesItsLastRowBeforeTheSentinelAtTheTopDraw) {
  for (const auto* tab : {&levels, &levelsMayhem}) {
    for (const level_struct& l : *tab) {
      auto t = l.Whatshiptab;
      // A table of one row has no sentinel, so its last row is row 0. In the others the sentinel
      // comes last and the final real row is one before it.
      std::size_t last = t.size() == 1 ? 0 : t.size() - 2;
      EXPECT_EQ(pick(t, 999), t[last].retval) << "level " << l.Index;
    }
  }
}

// The check every table passes when compiling, tried on tables that must fail it.
TEST(Tables, OnlyTablesWhoseRowsMakeAThousandClose) {
  using P = ShipTypes;
  // The weights make 200 here, then 999, 1100, 1000 and 999 in the tables below.
  constexpr TABLEDEC_TAB short_of_it[] = {{P::PTBOAT, 100}, {P::FRIGATE, 100}, SENTINEL};
  constexpr TABLEDEC_TAB one_short[] = {{P::PTBOAT, 500}, {P::FRIGATE, 499}, SENTINEL};
  constexpr TABLEDEC_TAB over[] = {{P::PTBOAT, 600}, {P::FRIGATE, 500}, SENTINEL};
  constexpr TABLEDEC_TAB no_sentinel[] = {{P::PTBOAT, 600}, {P::FRIGATE, 400}};
  constexpr TABLEDEC_TAB lone_short[] = {{P::PTBOAT2, 999}};
  // Adds up to 1000 and must still fail: a negative weight is refused whatever the sum.
  constexpr TABLEDEC_TAB negative[] = {{P::PTBOAT, 1200}, {P::FRIGATE, -200}, SENTINEL};
  static_assert(!table_closes(short_of_it));
  static_assert(!table_closes(one_short));
  static_assert(!table_closes(over));
  static_assert(!table_closes(lone_short));
  static_assert(!table_closes(negative));
  // The sentinel is not what closes a table: weights of 600 and 400 are enough.
  static_assert(table_closes(no_sentinel));
  static_assert(table_closes(WhatShipTab_1) && table_closes(WhatShipTab_3) && table_closes(WhatShipTab_12M));
  // The static_asserts have done the work by the time this compiles; nothing is left to check at
  // run time.
  SUCCEED();
}

TEST(Tables, LevelRowsAndCatalogueHoldTheirNumbers) {
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(levels[static_cast<std::size_t>(i)].Index, i);
    EXPECT_EQ(levelsMayhem[static_cast<std::size_t>(i)].Index, i);
  }
  EXPECT_EQ(levels[0].Adding1Chance, 0);
  EXPECT_EQ(levelsMayhem[0].Adding1Chance, 0);
  EXPECT_EQ(levels[12].Adding1Chance, 100);
  for (int i : {2, 6, 8, 10}) EXPECT_EQ(levelsMayhem[static_cast<std::size_t>(i)].MaxFriendly, 0);
  EXPECT_EQ(levelsMayhem[14].NumBarrages, 4);
  // Ships is indexed by type, as the two lookups below do, so a row out of order would give one
  // ship another's data.
  for (std::size_t i = 0; i < Ships.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(Ships[i].Type), i);
  EXPECT_EQ(Ships[static_cast<int>(ShipTypes::DESTROYER2)].XSize, 47);
  EXPECT_EQ(Ships[static_cast<int>(ShipTypes::SUBU212)].ResourceTxt, "ship_SubU212");
}

TEST(Tables, KillLadder) {
  struct Case {
    int kills, level;
  };
  // Most cases sit on either side of a step: 6 kills are still level 0 and the 7th brings level 1.
  // Past 501 the level stays at 14, the last row of the level tables.
  const Case cases[] = {{0, 0}, {6, 0}, {7, 1}, {20, 1}, {21, 2}, {120, 7}, {121, 8},
                        {131, 9}, {141, 10}, {201, 11}, {500, 13}, {501, 14}, {10000, 14}};
  for (const auto& c : cases) EXPECT_EQ(level_for_kills(c.kills), c.level) << c.kills;
}

TEST(Tables, PerdecAtItsEnds) {
  engine::testing::Harness h{{.catalogue = std::make_shared<engine::Catalogue>(), .install_systems = false}};
  int hits500 = 0;
  for (int i = 0; i < 4000; ++i) {
    // The lowest draw is 1, so 0 can never succeed; the highest is 1000, so 1000 cannot fail.
    ASSERT_FALSE(Control::perdec(0));
    ASSERT_TRUE(Control::perdec(1000));
    hits500 += Control::perdec(500) ? 1 : 0;
  }
  // The spread of 4000 even rolls is about 32, so 200 leaves wide room for chance.
  EXPECT_NEAR(hits500, 2000, 200);
  // The draw is uniform in 1..1000: a percent of 1 comes up about once in a thousand.
  int hits1 = 0;
  for (int i = 0; i < 100000; ++i) hits1 += Control::perdec(1) ? 1 : 0;
  // Here the spread is about 10, and 40 is four times that. A draw starting at 0 would double the
  // hits to about 200 and fail.
  EXPECT_NEAR(hits1, 100, 40);
}

}  // namespace

/*
 * Holds the rank level in static fields, so the score check needs no Rank object at hand. start()
 * loads them from the stores; check_achievements compares a score with the current target and
 * saves the result.
 */
#include "game/scores/rank.h"

#include <algorithm>

#include "engine/core/world.h"
#include "game/shell/diagnostics.h"
#include "game/shell/secured_store.h"

Rank* Rank::instance = nullptr;
int Rank::ranklevel = 0;
int Rank::prevhighest = 0;

Rank::~Rank() {
  // Only the registered object clears the pointer, so a rejected duplicate cannot unregister the
  // real one.
  if (instance == this) instance = nullptr;
}

void Rank::on_destroy() {
  if (instance == this) instance = nullptr;
}

void Rank::start() {
  if (instance != nullptr && instance != this) {
    D::logx("Cannot have two instances of singleton. Self destruction in 3...");
    return;
  }
  instance = this;
  ranklevel = Vaultrix::GetInt("Rank", 0);
  prevhighest = world().settings().get_int("Prevhighest", 0);
}

void Rank::check_achievements(int currentscore) {
  engine::World& w = engine::world();
  if (prevhighest < currentscore) w.settings().set_int("Prevhighest", currentscore);
  // A hand-edited store may hold any number; the table has no row outside 0..11.
  const int row = std::clamp(ranklevel, 0, static_cast<int>(ranks.size()) - 1);
  const int target = ranks[static_cast<std::size_t>(row)].points;
  D::logx("Rank = {0} score = {1} target = {2}", ranklevel, currentscore, target);
  // At level 0 the target is 20000, so 100000 points still give only level 1. At level 10 the
  // target is 7000000, and reaching it saves the level unchanged.
  if (currentscore < target) return;
  if (ranklevel <= k_highest_rising_level) ++ranklevel;
  Vaultrix::SetInt("Rank", ranklevel);
  Vaultrix::Save();
}

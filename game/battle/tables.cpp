#include "game/battle/tables.h"

#include "engine/core/world.h"
#include "game/shell/diagnostics.h"

void Control::Init() { D::logx("Control.Start Called"); }

int Control::tabledec_at(std::span<const TABLEDEC_TAB> list, int a) {
  for (const auto& row : list) {
    a -= row.percent;
    if (a < 0) return row.retval;
  }
  // Unreachable with the game's tables (checked when compiling); the last row is the safe answer.
  return list.empty() ? 0 : list.back().retval;
}

int Control::tabledec(std::span<const TABLEDEC_TAB> list) {
  return tabledec_at(list, engine::world().random().range(0, 1000));
}

bool Control::perdec(int percent) { return engine::world().random().range(1, 1001) <= percent; }

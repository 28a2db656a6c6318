/*
 * Applies colour and highlight through references that may be empty; a missing part is skipped and
 * the rest still change.
 */
#include "game/scores/row_item.h"

void RowItem::SetColour(const engine::ui::Colour& colour) {
  for (const engine::Ref<engine::ui::Label>* l : {&PositionLabel, &NameLabel, &ScoreLabel})
    if (engine::ui::Label* p = l->get()) p->set_colour(colour);
}

void RowItem::SetHighlighted(bool on) {
  if (engine::Object* b = HighlightBar.get(); b != nullptr && b->active_self() != on) b->set_active(on);
}

// One row of the high-score board: position, name, score and the badge of the holder's rank. The
// highlighted row (the entry just filed) sits on a lit bar so that its dark text stands out.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"

class RowItem final : public engine::Behaviour {
 public:
  // The three labels take the colour; the badge keeps its own.
  void SetColour(const engine::ui::Colour& colour);
  void SetHighlighted(bool on);

  engine::Ref<engine::ui::Label> PositionLabel;
  engine::Ref<engine::ui::Label> NameLabel;
  engine::Ref<engine::ui::Label> ScoreLabel;
  engine::Ref<engine::ui::Sprite> RankSprite;
  engine::Ref<engine::Object> HighlightBar;
};

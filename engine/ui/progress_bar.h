// Bars that show a value from 0 to 1: a background sprite with a foreground sprite filled to the
// value. A slider is a bar the player can set by touching and dragging along it.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/atlas.h"
#include "engine/ui/widget.h"

namespace engine::ui {

enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

struct ProgressBarDesc {
  glm::vec2 size{200, 30};
  glm::vec2 pivot{0.5f, 0.5f};
  Colour colour{1, 1, 1, 1};
  int depth = 0;
  float value = 1;
  std::string background;  // sprite names; empty draws nothing
  std::string foreground;
  FillDirection direction = FillDirection::LeftToRight;
};

class ProgressBar : public Widget {
 public:
  explicit ProgressBar(const ProgressBarDesc& d = {});

  float value() const { return value_; }
  // Clamped to 0..1; a value that is not a number reads as 0.
  void set_value(float v);

  FillDirection direction() const { return direction_; }
  void set_direction(FillDirection d) { direction_ = d; }
  const std::string& background() const { return background_.name(); }
  const std::string& foreground() const { return foreground_.name(); }
  void set_background(std::string_view n) { background_.set(n); }
  void set_foreground(std::string_view n) { foreground_.set(n); }
  const SpriteFrame* background_frame() const;
  const SpriteFrame* foreground_frame() const;

  // The filled part of the rectangle, in the object's own frame.
  Rect fill_rect() const;

  void resolve_sprites(Atlas& atlas) override;

 protected:
  // The value at a point of the rectangle, along the fill direction.
  float value_at(glm::vec2 local) const;

 private:
  float value_;
  SpriteRef background_;
  SpriteRef foreground_;
  FillDirection direction_;
};

struct SliderDesc {
  glm::vec2 size{200, 30};
  glm::vec2 pivot{0.5f, 0.5f};
  Colour colour{1, 1, 1, 1};
  int depth = 0;
  float value = 0;
  std::string background;
  std::string foreground;
  FillDirection direction = FillDirection::LeftToRight;
  Handler on_change;  // sent the new value (float) when a touch moves it
};

class Slider : public ProgressBar {
 public:
  explicit Slider(const SliderDesc& d = {});

  bool accepts_touch() const override { return true; }

  // Only touches notify: a value set from code is not echoed back to whoever set it.
  Handler on_change;

 protected:
  void on_touch_held(const TouchInfo& t) override;
};

}  // namespace engine::ui

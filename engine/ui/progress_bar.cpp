/*
 * Keeps a value within 0..1 and maps it to a filled part of the widget's rectangle. value_at is
 * the inverse of fill_rect: a slider feeds it the touch point in the widget's own frame, stores
 * the result through set_value and reports it if it changed. Both switches must treat a direction
 * alike, or the fill would not end under the finger.
 */
#include "engine/ui/progress_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_system.h"

namespace engine::ui {

ProgressBar::ProgressBar(const ProgressBarDesc& d)
    : Widget(WidgetDesc{.size = d.size, .pivot = d.pivot, .colour = d.colour, .depth = d.depth}),
      value_(0),
      background_(d.background),
      foreground_(d.foreground),
      direction_(d.direction) {
  // Goes through set_value so that the starting value is clamped too.
  set_value(d.value);
}

void ProgressBar::set_value(float v) { value_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

const SpriteFrame* ProgressBar::background_frame() const {
  // A bar that belongs to no UI system resolves with a null atlas.
  return background_.resolve(system() ? &system()->atlas() : nullptr);
}

const SpriteFrame* ProgressBar::foreground_frame() const {
  return foreground_.resolve(system() ? &system()->atlas() : nullptr);
}

void ProgressBar::resolve_sprites(Atlas& atlas) {
  background_.resolve(&atlas);
  foreground_.resolve(&atlas);
}

Rect ProgressBar::fill_rect() const {
  Rect r = local_rect();
  glm::vec2 s = r.size();
  switch (direction_) {
    // A bar from -100 to 100 at value 0.25 is filled from -100 to -50.
    case FillDirection::LeftToRight: r.max.x = r.min.x + s.x * value_; break;
    case FillDirection::RightToLeft: r.min.x = r.max.x - s.x * value_; break;
    case FillDirection::BottomToTop: r.max.y = r.min.y + s.y * value_; break;
    case FillDirection::TopToBottom: r.min.y = r.max.y - s.y * value_; break;
  }
  return r;
}

float ProgressBar::value_at(glm::vec2 p) const {
  Rect r = local_rect();
  glm::vec2 s = r.size();
  // A side of no length reads as 0 instead of dividing by zero. Points beyond the ends give
  // results outside 0..1, which set_value clamps.
  auto frac = [](float num, float den) { return den > 0 ? num / den : 0.0f; };
  switch (direction_) {
    case FillDirection::LeftToRight: return frac(p.x - r.min.x, s.x);
    case FillDirection::RightToLeft: return frac(r.max.x - p.x, s.x);
    case FillDirection::BottomToTop: return frac(p.y - r.min.y, s.y);
    case FillDirection::TopToBottom: return frac(r.max.y - p.y, s.y);
  }
  return 0;
}

Slider::Slider(const SliderDesc& d)
    : ProgressBar(ProgressBarDesc{.size = d.size, .pivot = d.pivot, .colour = d.colour, .depth = d.depth,
                                  .value = d.value, .background = d.background, .foreground = d.foreground,
                                  .direction = d.direction}),
      on_change(d.on_change) {}

void Slider::on_touch_held(const TouchInfo& t) {
  float before = value();
  set_value(value_at(t.local));
  // Compared after clamping, so dragging on past an end sends nothing more.
  if (value() != before) on_change.call(value());
}

}  // namespace engine::ui

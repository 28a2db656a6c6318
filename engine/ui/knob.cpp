/*
 * Turns the vertical part of a drag into a clamped value, and the value into the local rotation of
 * a separate target object. A drag goes through set_value and then calls the handler; set_value
 * alone leaves the handler out.
 */
#include "engine/ui/knob.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

Knob::Knob(const KnobDesc& d)
    : Widget(WidgetDesc{.size = d.size, .pivot = d.pivot, .colour = d.colour, .depth = d.depth}),
      per_pixel(d.per_pixel),
      target_rotate(d.target_rotate),
      on_change(d.on_change),
      min_angle_(d.min_angle),
      max_angle_(d.max_angle),
      angle_offset_(d.angle_offset) {
  // NaN is tested first because std::clamp would hand it back unchanged.
  value_ = std::isnan(d.value) ? 0.0f : std::clamp(d.value, 0.0f, 1.0f);
}

void Knob::set_value(float v) {
  value_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
  turn();
}

void Knob::drag(glm::vec2 delta) {
  set_value(value_ + per_pixel * delta.y);
  on_change.call(value_);
}

void Knob::set_angles(float min_angle, float max_angle, float offset) {
  min_angle_ = min_angle;
  max_angle_ = max_angle;
  angle_offset_ = offset;
  turn();
}

void Knob::turn() {
  // With a range of 270, value 0.5 gives -135 degrees plus the offset.
  if (Object* t = target_rotate.get()) t->transform().set_local_euler({0, 0, angle() + angle_offset_});
}

void Knob::on_touch_held(const TouchInfo& t) {
  if (t.delta.y != 0) drag(t.delta);
}

}  // namespace engine::ui

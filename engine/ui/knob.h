// A rotary knob turned by dragging over it: each pixel dragged upwards adds `per_pixel` to its
// value (0..1), the turning part follows the value, and each change is sent to a receiver bound by
// name. With the default 0.01 a drag of 100 pixels up turns it from empty to full.
#pragma once

#include <string>

#include "engine/ui/widget.h"

namespace engine::ui {

struct KnobDesc {
  glm::vec2 size{120, 120};
  glm::vec2 pivot{0.5f, 0.5f};
  Colour colour{1, 1, 1, 1};
  int depth = 0;
  float value = 0;
  float min_angle = 0;     // degrees of travel, from min to max
  float max_angle = 270;
  float angle_offset = 0;  // the turning part's angle at value 0
  float per_pixel = 0.01f;
  Ref<Object> target_rotate;  // the part that turns; none: nothing turns
  Handler on_change;          // sent the value (float) after every drag that moves it
};

class Knob : public Widget {
 public:
  explicit Knob(const KnobDesc& d = {});

  float value() const { return value_; }
  float range() const { return max_angle_ - min_angle_; }
  // Turns clockwise as it rises: -value × range degrees.
  float angle() const { return -value_ * range(); }
  // Sets the value and turns the part, without telling the receiver.
  void set_value(float v);
  // What a drag over the knob does, `delta` in pixels.
  void drag(glm::vec2 delta);

  void set_angles(float min_angle, float max_angle, float offset);
  float min_angle() const { return min_angle_; }
  float max_angle() const { return max_angle_; }
  float angle_offset() const { return angle_offset_; }

  bool accepts_touch() const override { return true; }

  float per_pixel;
  Ref<Object> target_rotate;
  Handler on_change;

 protected:
  void on_touch_held(const TouchInfo& t) override;

 private:
  void turn();
  float value_ = 0;
  float min_angle_;
  float max_angle_;
  float angle_offset_;
};

}  // namespace engine::ui

// Tweens move their object's local position or rotation between two values over a duration,
// forward (towards `to`) or in reverse (back to `from`), and send a handler bound by name when
// they reach either end. A tween that ignores the time scale runs on real time, so panels shown
// while the game is paused still move.
#pragma once

#include <glm/vec3.hpp>

#include "engine/ui/widget.h"

namespace engine::ui {

class UiSystem;

enum class Ease { Linear, EaseIn, EaseOut, EaseInOut };

struct TweenDesc {
  glm::vec3 from{0};
  glm::vec3 to{0};  // positions in layout units; rotations as Euler angles in degrees
  float duration = 1;
  Ease ease = Ease::Linear;
  bool ignore_time_scale = false;
  Handler on_finished;  // sent when a play reaches its end, forward or in reverse
};

class Tween : public Component {
 public:
  ~Tween() override;

  void play_forward() { play(true); }
  void play_reverse() { play(false); }
  // Runs from where it is now; playing towards the end it is already at finishes on the next step.
  void play(bool forward);
  // Stops and puts the object at `from`.
  void reset_to_beginning();
  // Puts the object at the point `factor` (0: from, 1: to) and stops there.
  void sample(float factor);

  bool playing() const { return playing_; }
  bool forward() const { return forward_; }
  float factor() const { return factor_; }

  // The UI system moves it by this many seconds; a finished play calls on_finished.
  void advance(float dt);

  glm::vec3 from;
  glm::vec3 to;
  float duration;
  Ease ease;
  bool ignore_time_scale;
  Handler on_finished;

 protected:
  explicit Tween(const TweenDesc& d);
  // Writes the value at the eased point t (0..1) to the object.
  virtual void apply(float t) = 0;
  void on_attach() override;
  void on_detach() override;

 private:
  void put(float factor);
  float factor_ = 0;
  bool forward_ = true;
  bool playing_ = false;
  UiSystem* system_ = nullptr;
};

class TweenPosition final : public Tween {
 public:
  explicit TweenPosition(const TweenDesc& d = {}) : Tween(d) {}

 protected:
  void apply(float t) override;
};

// Interpolates the Euler angles, so a turn from 0 to 270 degrees goes the long way round.
class TweenRotation final : public Tween {
 public:
  explicit TweenRotation(const TweenDesc& d = {}) : Tween(d) {}

 protected:
  void apply(float t) override;
};

float ease(Ease e, float t);

}  // namespace engine::ui

/*
 * Moves a linear factor between 0 and 1 by elapsed time, eases it, and writes the blended position
 * or rotation to the object. The UI system calls advance on tweens registered at attach. The
 * stored factor stays uneased, so reversing midway continues from the same point without a jump.
 */
#include "engine/ui/tween.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <numbers>

#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

float ease(Ease e, float t) {
  constexpr float pi = std::numbers::pi_v<float>;
  t = std::clamp(t, 0.0f, 1.0f);
  switch (e) {
    case Ease::Linear: return t;
    // Slow start: t = 0.5 gives about 0.29, where EaseOut gives 0.71.
    case Ease::EaseIn: return 1.0f - std::sin(0.5f * pi * (1.0f - t));
    case Ease::EaseOut: return std::sin(0.5f * pi * t);
    // Slow at both ends: t = 0.25 gives about 0.09 and 0.5 stays 0.5.
    case Ease::EaseInOut: return t - std::sin(2.0f * pi * t) / (2.0f * pi);
  }
  return t;
}

Tween::Tween(const TweenDesc& d)
    : from(d.from),
      to(d.to),
      duration(d.duration),
      ease(d.ease),
      ignore_time_scale(d.ignore_time_scale),
      on_finished(d.on_finished) {}

Tween::~Tween() = default;

void Tween::on_attach() {
  system_ = world().system<UiSystem>();
  if (system_ != nullptr) system_->add(*this);
}

void Tween::on_detach() {
  if (system_ != nullptr) system_->remove(*this);
  system_ = nullptr;
}

void Tween::play(bool fwd) {
  forward_ = fwd;
  playing_ = true;
}

void Tween::reset_to_beginning() { sample(0); }

void Tween::sample(float f) {
  playing_ = false;
  put(f);
}

void Tween::put(float f) {
  factor_ = std::clamp(f, 0.0f, 1.0f);
  apply(ui::ease(ease, factor_));
}

void Tween::advance(float dt) {
  if (!playing_) return;
  // A duration of zero or less finishes in one step.
  float step = duration > 0 ? dt / duration : 1.0f;
  float f = factor_ + (forward_ ? step : -step);
  // Judged before put clamps the factor; a large step therefore still ends exactly on 0 or 1.
  bool done = forward_ ? f >= 1.0f : f <= 0.0f;
  put(f);
  if (done) {
    // Stopped before the handler runs, so it can play the tween again.
    playing_ = false;
    on_finished.call();
  }
}

void TweenPosition::apply(float t) { transform().set_local_position(glm::mix(from, to, t)); }

void TweenRotation::apply(float t) { transform().set_local_euler(glm::mix(from, to, t)); }

}  // namespace engine::ui

// ButtonCooldown: the shade over a HUD launcher button that shows how long until it is ready. A
// dark fill drains from the top as the wait runs out and the seconds left count down beneath it;
// a launcher held back by something other than time shows its own short note instead.
#pragma once

#include <functional>

#include "engine/core/behaviour.h"

namespace engine::ui {
class Button;
class Label;
class ProgressBar;
}  // namespace engine::ui

class ButtonCooldown final : public engine::Behaviour {
 public:
  struct Wait {
    float left = 0;              // game seconds until ready
    float period = 1;            // the whole wait, for the size of the shade
    const char* note = nullptr;  // shown instead of the seconds when set (held back, not waiting)
  };

  void update() override;

  engine::Ref<engine::ui::Button> button;
  // Over the button, filling from the bottom: its value is the part of the wait still to run.
  engine::Ref<engine::ui::ProgressBar> shade;
  engine::Ref<engine::ui::Label> countdown;
  std::function<Wait()> source;

 private:
  int shown_seconds_ = -1;
  const char* shown_note_ = nullptr;
};

#include "game/battle/pause.h"

#include "engine/core/world.h"

Pause::Pause() {
  receive("OnPausePressed", [this]() { OnPausePressed(); });
}

void Pause::start() {
  world().clock().set_time_scale(1);
  state = PauseState::Running;
  if (auto* p = PausePanel.get()) p->set_active(false);
}

void Pause::OnPausePressed() {
  if (state == PauseState::Running) {
    state = PauseState::Paused;
    if (auto* p = PausePanel.get()) p->set_active(true);
    world().clock().set_time_scale(0);
  } else {
    state = PauseState::Running;
    if (auto* p = PausePanel.get()) p->set_active(false);
    world().clock().set_time_scale(1);
  }
}

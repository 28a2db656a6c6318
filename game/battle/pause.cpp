#include "game/battle/pause.h"

#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "game/battle/game.h"
#include "game/battle/names.h"

Pause::Pause() {
  receive(battle::names::OnPausePressed, [this]() { OnPausePressed(); });
  // A battle left running while the player is away would be lost: losing focus pauses it. Coming
  // back leaves it paused until the player resumes it.
  receive(engine::k_focus_message, [this](bool focused) {
    if (!focused && state == PauseState::Running && Game::game_running()) OnPausePressed();
  });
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

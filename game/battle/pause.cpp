#include "game/battle/pause.h"

#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "game/battle/feedback.h"
#include "game/battle/game.h"
#include "game/battle/names.h"
#include "game/shell/music.h"
#include "game/shell/names.h"

Pause::Pause() {
  receive(battle::names::OnPausePressed, [this]() { OnPausePressed(); });
  receive(battle::names::OnResumePressed, [this]() { OnResumePressed(); });
  receive(battle::names::OnMenuPressed, [this]() { OnMenuPressed(); });
  // A battle left running while the player is away would be lost: losing focus pauses it. Coming
  // back leaves it paused until the player resumes it.
  receive(engine::k_focus_message, [this](bool focused) {
    if (!focused && state == PauseState::Running && Game::game_running()) OnPausePressed();
  });
}

bool Pause::paused() { return engine::world().clock().time_scale() == 0; }

void Pause::start() {
  world().clock().set_time_scale(1);
  state = PauseState::Running;
  if (auto* p = PausePanel.get()) p->set_active(false);
}

void Pause::update() {
  const engine::Input& in = world().input();
  if (in.key_down(engine::Key::Escape) || in.key_down(engine::Key::P) || in.key_down(engine::Key::Enter))
    OnPausePressed();
}

void Pause::OnPausePressed() {
  // Once the battle is over there is nothing to pause; a battle paused before it ended (it
  // cannot end while paused) can always be resumed.
  if (leaving_ || (state == PauseState::Running && !Game::game_running())) return;
  Feedback::Button();
  if (state == PauseState::Running) {
    state = PauseState::Paused;
    if (auto* p = PausePanel.get()) p->set_active(true);
    world().clock().set_time_scale(0);
    Music::Paused(true);
  } else {
    state = PauseState::Running;
    if (auto* p = PausePanel.get()) p->set_active(false);
    world().clock().set_time_scale(1);
    Music::Paused(false);
  }
}

void Pause::OnResumePressed() {
  if (state == PauseState::Paused) OnPausePressed();
}

void Pause::OnMenuPressed() {
  Feedback::Button();
  // The menu's own timers run on game time: it must not start with the clock stopped.
  state = PauseState::Running;
  leaving_ = true;
  world().clock().set_time_scale(1);
  world().load_scene(shell::names::menuscene);
}

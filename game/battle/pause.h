// Pause: the pause button's toggle. Paused stops the game clock, so every timer of the battle
// stops with it. The pause panel offers Resume and a way back to the menu; Escape, P and a game
// controller's Start (which arrives as Enter) toggle it too.
#pragma once

#include "engine/core/behaviour.h"

class Pause final : public engine::Behaviour {
 public:
  enum class PauseState { Paused = 0, Running = 1 };

  Pause();
  void start() override;
  void update() override;
  void OnPausePressed();
  void OnResumePressed();
  void OnMenuPressed();

  // True while the game clock stands still. No weapon of the player fires and nothing is spent
  // then; what runs per frame regardless (a propeller's turn) runs on.
  static bool paused();

  PauseState state = PauseState::Running;
  engine::Ref<engine::Object> PausePanel;

 private:
  // Set once the menu is on its way: a toggle in the frame that remains (a key, a lost focus)
  // would otherwise stop the clock of the menu.
  bool leaving_ = false;
};

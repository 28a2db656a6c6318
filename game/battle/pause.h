// Pause: the pause button's toggle. Paused stops the game clock, so every timer of the battle
// stops with it.
#pragma once

#include "engine/core/behaviour.h"

class Pause final : public engine::Behaviour {
 public:
  enum class PauseState { Paused = 0, Running = 1 };

  Pause();
  void start() override;
  void OnPausePressed();

  PauseState state = PauseState::Running;
  engine::Ref<engine::Object> PausePanel;
};

// PoolEffect: what a pooled effect does when the pool hands it out with a message ("Explode",
// "Init", "Fire"): restart its particles and sound from the beginning, so a taken-over explosion
// bursts again at its new place.
#pragma once

#include "engine/core/behaviour.h"

class PoolEffect final : public engine::Behaviour {
 public:
  // Particles emitted at once on each start, on top of the systems' own emission.
  int burst = 0;
  // Restart each time the pool shows it, for effects handed out without a message (the flak).
  bool restart_on_enable = false;

  PoolEffect();
  void restart();
  void on_enable() override;
  int restarts = 0;
};

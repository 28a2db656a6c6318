// RetroAutopilot: plays the Retro game as a player would, for the attract mode and long headless
// runs. It holds the arrow keys to steer under the ship it can reach first, leading it by the
// torpedo's climb, and taps the on-screen fire button when the shot lines up, sidestepping a
// charge about to land on the submarine. It acts only through the keys and touches the platform
// delivers, like a player's.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/behaviour.h"

class RetroAutopilot final : public engine::Behaviour {
 public:
  void update() override;

  // Half the width of the window, in field units, in which it counts a shot as lined up.
  float aim_tolerance = 14;

 private:
  void hold(int dir);
  bool fire_button_screen(glm::vec2& px) const;

  int held_ = 0;  // -1 left arrow, 1 right arrow, 0 none
  bool finger_down_ = false;
  float next_shot_ = 0;
};

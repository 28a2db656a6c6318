// The globe beside the global table: it turns slowly about its own axis on game time and decides
// nothing.
#pragma once

#include "engine/core/behaviour.h"

class GlobeSpin final : public engine::Behaviour {
 public:
  float degrees_per_second = 12;
  void update() override { transform().rotate_euler({0, degrees_per_second * delta_time(), 0}); }
};

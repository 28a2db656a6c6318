// Making a world with its engine systems. Each system's issue adds its line to install_systems.
#pragma once

#include <memory>

#include "engine/core/world.h"

namespace engine {

class Platform;

struct SystemsDesc {
  bool headless = true;          // null renderer and silent audio
  // The window the real renderer draws into (its GL context); without one, or when the real
  // backends cannot start, the null ones are used and the reason is logged.
  Platform* platform = nullptr;
  // Keep a record of every sound played, for a test to read back. A run never asks: the record
  // grows with every sound for as long as the run lasts.
  bool record_sounds = false;
};

void install_systems(World& world, const SystemsDesc& desc);

}  // namespace engine

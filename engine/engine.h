// Making a world with its engine systems. Each system's issue adds its line to install_systems.
#pragma once

#include <memory>

#include "engine/core/world.h"

namespace engine {

struct SystemsDesc {
  bool headless = true;  // null renderer and recording audio
};

void install_systems(World& world, const SystemsDesc& desc);

}  // namespace engine

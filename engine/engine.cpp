#include "engine/engine.h"

#include "engine/ui/ui_system.h"

namespace engine {

void install_systems(World& world, const SystemsDesc& /*desc*/) {
  world.add_system(std::make_unique<ui::UiSystem>(world));
}

}  // namespace engine

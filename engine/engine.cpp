#include "engine/engine.h"

#include "engine/physics/physics_world.h"

namespace engine {

void install_systems(World& world, const SystemsDesc& /*desc*/) {
  world.add_system(std::make_unique<PhysicsWorld>(world));
}

}  // namespace engine

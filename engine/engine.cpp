#include "engine/engine.h"

namespace engine {

void install_systems(World& /*world*/, const SystemsDesc& /*desc*/) {}

}  // namespace engine

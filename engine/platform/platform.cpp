/*
 * Runs each frame's input steps in fixed order and returns pump's answer.
 */
#include "engine/platform/platform.h"

#include "engine/core/world.h"

namespace engine {

bool Platform::poll(World& world) {
  Input& in = world.input();
  in.begin_frame();
  bool running = pump(world);
  in.apply_queued();
  return running;
}

}  // namespace engine

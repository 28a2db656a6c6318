// What the run loop needs from a platform: input and screen facts at the top of each frame, and
// whether to keep running. The SDL platform and the scripted headless one implement it.
#pragma once

#include <string>

namespace engine {

class World;

class Platform {
 public:
  virtual ~Platform() = default;
  // Fills the world's input and screen for the coming frame. False when the player quit.
  virtual bool poll(World& world) = 0;
  // Seconds of real time this frame covers.
  virtual float frame_seconds() = 0;
  virtual bool headless() const = 0;
  virtual std::string name() const = 0;
};

}  // namespace engine

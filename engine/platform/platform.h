// What the run loop needs from a platform: input and screen facts at the top of each frame, and
// whether to keep running. The SDL platform and the scripted headless one implement it.
#pragma once

#include <glm/vec2.hpp>
#include <string>

namespace engine {

class World;

class Platform {
 public:
  virtual ~Platform() = default;
  // Fills the world's input and screen for the coming frame. Every platform takes the same three
  // steps in the same order: the frame begins (last frame's went-down and went-up marks and
  // ended touches are dropped), the platform's own events arrive, then the touches and keys that
  // game code queued (the autopilot's). False when the player quit.
  bool poll(World& world);
  // Seconds of real time this frame covers.
  virtual float frame_seconds() = 0;
  virtual bool headless() const = 0;
  virtual std::string name() const = 0;

  // --- For a renderer that draws into the platform's window ---
  // True when the window has a current OpenGL ES 3 context.
  virtual bool has_gl_context() const { return false; }
  // The context's function by name (null when unknown or without a context).
  virtual void* gl_proc_address(const char* /*name*/) const { return nullptr; }
  // The window's size in pixels, which on high-density screens is more than its size in points.
  virtual glm::ivec2 drawable_size() const { return {0, 0}; }
  // Shows the frame drawn since the last call.
  virtual void present() {}

 protected:
  // The platform's own events of the frame onto the world's input and screen; false when the
  // player quit. Only poll() calls it, between the start of the frame and the queued input.
  virtual bool pump(World& world) = 0;
};

// Tells every root object (and so every behaviour in the scene) that the window gained or lost
// the player's attention: the message "OnApplicationFocus" with true or false. The game pauses a
// running battle on false through its own pause.
void notify_focus(World& world, bool focused);
inline constexpr const char* k_focus_message = "OnApplicationFocus";

}  // namespace engine

// An engine system (physics, audio, UI, HTTP) that the world drives at fixed points of a frame.
#pragma once

namespace engine {

class Object;

class System {
 public:
  virtual ~System() = default;
  virtual void begin_frame() {}
  // After the behaviours' fixed_update of one fixed step.
  virtual void fixed_step(float /*dt*/) {}
  // After update() and late_update(), before routines.
  virtual void after_update() {}
  virtual void end_frame() {}
  // An object is about to be deleted (deferred destruction or a scene swap).
  virtual void object_destroyed(Object& /*o*/) {}
  // A scene has just been built: the time to make ready what its play will need.
  virtual void scene_built() {}
};

}  // namespace engine

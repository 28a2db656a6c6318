// MyUIRoot: the behaviour on the top object of a scene's user interface. Every screen is laid out
// for 1024 × 768; each frame the root is scaled so that this layout fills the whole screen,
// stretched in width and height independently rather than keeping its proportions.
#pragma once

#include "engine/core/behaviour.h"

class MyUIRoot final : public engine::Behaviour {
 public:
  void start() override;
  void update() override;

  // The root object's own transform, taken when the root object is created.
  engine::Transform* mTrans = nullptr;

 protected:
  void on_attach() override;
};

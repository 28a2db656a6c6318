// What every component the render system keeps a list of shares: it finds the world's render
// system when it joins its object (none in a world without one), and stands on that system's
// list exactly while it takes part.
#pragma once

#include "engine/core/object.h"

namespace engine {

class RenderSystem;

template <class Self>
class RenderComponent : public Component {
 protected:
  RenderSystem* system_ = nullptr;

  void on_attach() override;
  void on_enable() override;
  void on_disable() override;
  void on_detach() override;
};

}  // namespace engine

// A directional light shining along its object's forward axis. The scene's ambient light and
// fog are in the render system's environment.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/object.h"

namespace engine {

class RenderSystem;

struct LightDesc {
  glm::vec3 color{1, 0.96f, 0.9f};
  float intensity = 1;
};

class Light final : public Component {
 public:
  Light() = default;
  explicit Light(const LightDesc& d) : desc(d) {}
  LightDesc desc;
  glm::vec3 direction() const;  // world space, the way the light travels

  std::size_t slot = static_cast<std::size_t>(-1);

 private:
  RenderSystem* system_ = nullptr;

 protected:
  void on_attach() override;
  void on_enable() override;
  void on_disable() override;
  void on_detach() override;
};

}  // namespace engine

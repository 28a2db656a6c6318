// A directional light shining along its object's forward axis. The scene's ambient light and
// fog are in the render system's environment.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "engine/render/render_component.h"

namespace engine {

struct LightDesc {
  glm::vec3 color{1, 0.96f, 0.9f};
  float intensity = 1;
};

class Light final : public RenderComponent<Light> {
 public:
  Light() = default;
  explicit Light(const LightDesc& d) : desc(d) {}
  LightDesc desc;

 protected:
  bool keep_initial() override {
    initial_ = desc;
    return true;
  }
  void restore_initial() override { desc = initial_; }

 private:
  LightDesc initial_;

 public:
  glm::vec3 direction() const;  // world space, the way the light travels

  std::size_t slot = static_cast<std::size_t>(-1);
};

}  // namespace engine

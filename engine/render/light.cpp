#include "engine/render/light.h"

#include <glm/geometric.hpp>

#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

glm::vec3 Light::direction() const { return glm::normalize(transform().forward()); }

void Light::on_attach() { system_ = renderer(object().world()); }
void Light::on_enable() {
  if (system_ != nullptr) system_->add(*this);
}
void Light::on_disable() {
  if (system_ != nullptr) system_->remove(*this);
}
void Light::on_detach() {
  on_disable();
  system_ = nullptr;
}

}  // namespace engine

/*
 * Takes the light's direction from its transform's forward axis, at unit length.
 */
#include "engine/render/light.h"

#include <glm/geometric.hpp>

namespace engine {

glm::vec3 Light::direction() const { return glm::normalize(transform().forward()); }

}  // namespace engine

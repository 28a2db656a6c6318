/*
 * Adds up game time to slide a texture and to bob and tilt an object around its starting position.
 */
#include "game/battle/dressing.h"

#include <cmath>
#include <glm/common.hpp>

#include "engine/math/rotation.h"
#include "engine/render/mesh_renderer.h"

void TextureDrift::update() {
  offset_ += speed_ * delta_time();
  // Taking off the whole part works for negative speeds too: -0.25 becomes 0.75.
  offset_ -= glm::floor(offset_);
  if (auto* r = object().get<engine::MeshRenderer>()) r->material().texture_offset = offset_;
}

void Sway::start() { base_ = transform().local_position(); }

void Sway::update() {
  t_ += delta_time();
  transform().set_local_position(base_ + glm::vec3(0, 0.12f * std::sin(t_ * 0.9f), 0));
  transform().set_local_rotation(engine::math::euler(0.6f * std::sin(t_ * 0.7f), 0, 1.2f * std::sin(t_ * 0.55f)));
}

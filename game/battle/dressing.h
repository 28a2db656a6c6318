// Small behaviours that only dress the battle and decide nothing: the swell and the clouds drift,
// the player's submarine rides the sea. Both run on game time, so a pause stops them.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/behaviour.h"

// Slides its renderer's texture; the offset stays within 0..1.
class TextureDrift final : public engine::Behaviour {
 public:
  explicit TextureDrift(glm::vec2 per_second) : speed_(per_second) {}
  void update() override;

 private:
  glm::vec2 speed_;
  glm::vec2 offset_{0};
};

// Rocks its object gently about where it started: the submarine riding the swell.
class Sway final : public engine::Behaviour {
 public:
  void start() override;
  void update() override;

 private:
  glm::vec3 base_{0};
  float t_ = 0;
};

// ConvoyCrate: the supply aircraft's crate. It falls under its parachute into the sea, bobs where it
// went under on a line that sinks half a unit a second, and is gone 3 units down; a deck-gun shot
// before then, falling or bobbing, wins back one escaped convoy ship.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/behaviour.h"

class ConvoyCrate final : public engine::Behaviour {
 public:
  static constexpr float k_sink_rate = 0.5f;
  static constexpr float k_gone_depth = -3.0f;

  void start() override;
  void update() override;
  void on_contact(const engine::Contact& c) override;

  engine::Ref<engine::Object> root;
  glm::vec3 pos{0};
  float bob = 0;  // degrees
  bool bobing = false;
  float SinkY = 0;
  // Hidden when the crate reaches the sea (set on the template).
  engine::Ref<engine::Object> Parachute;

 private:
  bool collected_ = false;
};

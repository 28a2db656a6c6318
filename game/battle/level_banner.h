// Level: the "Level N" banner that flies at the camera on each new level.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/behaviour.h"

namespace engine {
class TextMesh;
}

class Level final : public engine::Behaviour {
 public:
  Level();
  void start() override;
  void update() override;

  float EndTime = 0;
  glm::vec3 pos{0};
  engine::Ref<engine::TextMesh> TMPText;  // the template's text label
};

// FadeTextMesh: an announcement that fades itself out. Each time its object becomes active the
// text turns opaque white and fades to nothing over five seconds, and then the object deactivates
// itself; shown again while it is still fading, it keeps its running fade.
#pragma once

#include <glm/vec4.hpp>

#include "engine/core/behaviour.h"

namespace engine {
class TextMesh;
}

class FadeTextMesh final : public engine::Behaviour {
 public:
  void on_enable() override;

  engine::Routine Fade();

  engine::Ref<engine::TextMesh> textmesh;
  glm::vec4 col{1, 1, 1, 1};

  static constexpr float k_fade_per_second = 0.2f;
};

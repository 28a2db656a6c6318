// How a surface looks: colour, an optional texture by name with its offset and tiling, and how it
// is blended and lit. Renderers may share one material; changing it changes all of them.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>

namespace engine {

enum class Blend { Opaque, Alpha, Additive };

struct Material {
  std::string name;
  glm::vec4 color{1};
  std::string texture;  // a texture registered with the render system; empty: plain colour
  glm::vec2 texture_offset{0};
  glm::vec2 texture_scale{1};
  Blend blend = Blend::Opaque;
  bool lit = true;            // false: colour only, no light
  bool fog = true;
  bool double_sided = false;
  // Where it comes in the frame's drawing: lower queues draw first. Below 0: by its blending,
  // opaque things at 2000 and see-through ones at 3000.
  int render_queue = -1;

  bool transparent() const { return blend != Blend::Opaque; }
  int queue() const { return render_queue >= 0 ? render_queue : (transparent() ? k_transparent_queue : k_opaque_queue); }

  static constexpr int k_opaque_queue = 2000;
  static constexpr int k_transparent_queue = 3000;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine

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

  bool transparent() const { return blend != Blend::Opaque; }
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine

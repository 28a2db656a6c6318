// How a surface looks: colour, an optional texture by name with its offset and tiling, and how it
// is blended and lit. Renderers may share one material; changing it changes all of them.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>

#include "engine/core/ref.h"

namespace engine {

class MeshRenderer;

enum class Blend { Opaque, Alpha, Additive };

// Another renderer's surface drawn over a material's own in the same pass, one shader sampling
// both, instead of as a second full layer: the sea's glints on the sea, the clouds on the sky.
// The overlay keeps its object, transform, material and behaviours (which may slide its texture
// or turn it); while an active surface carries it, it is not drawn on its own. Its texture is laid
// by its own transform and material (offset, tiling, colour, fog; Additive adds its light, any
// other blend lays it over by its alpha); its vertex colours are not used.
struct Overlay {
  Ref<MeshRenderer> renderer;
  // Its mesh is flat, its texture coordinates running evenly across it (as on a quad, a grid or a
  // disc); they are worked out from its first triangle, and outside those its mesh spans there is
  // no overlay. The surface's point is carried straight across the overlay's plane, or, for a
  // backdrop seen from the camera, taken where the view ray through it meets that plane.
  bool from_eye = false;
};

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
  // Behind everything its camera draws, as if at the far plane: a backdrop. It is drawn after the
  // other opaque surfaces, so only where none of them is.
  bool backdrop = false;
  // For a see-through surface: what shows through it where its camera draws nothing behind it
  // (the deep under the sea). It is then drawn as if opaque there, over this colour, and blended
  // only over what does lie behind it.
  bool backed = false;
  glm::vec4 backing{0, 0, 0, 1};
  Overlay overlay;

  bool transparent() const { return blend != Blend::Opaque; }
  int queue() const { return render_queue >= 0 ? render_queue : (transparent() ? k_transparent_queue : k_opaque_queue); }

  static constexpr int k_opaque_queue = 2000;
  static constexpr int k_transparent_queue = 3000;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine

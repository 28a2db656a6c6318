// The fixed 1024 × 768 layout every screen's interface is drawn in, and its root.
//
// A layout is a tree of objects under one root object at the origin. Children sit at local
// positions in layout units, x across and y up, (0, 0) at the middle of the screen. The UI camera
// (orthographic, its view two units high) is a child of the root at its origin. The root's scale
// maps the layout onto that view: 768 layout units span the screen's height and 1024 its width,
// stretched independently, so the whole layout fills any screen.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string_view>

#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace engine::ui {

inline constexpr float k_layout_width = 1024;
inline constexpr float k_layout_height = 768;

// With s = 2 / h: (s × w / 1024, s × h / 768, s). Nothing for a screen with no height.
glm::vec3 layout_scale(int width, int height);
inline glm::vec3 layout_scale(const Screen& s) { return layout_scale(s.width, s.height); }

// A screen point in pixels (origin bottom left) in layout units, and back, for a fitted root.
glm::vec2 screen_to_layout(glm::vec2 pixels, const Screen& s);
glm::vec2 layout_to_screen(glm::vec2 layout, const Screen& s);

// The root of a layout: scaled to fit the screen at the start of every frame.
class Root : public Component {
 public:
  ~Root() override;
  // Scales its object for the screen; a screen with no height keeps the last scale.
  void fit(const Screen& s);

 protected:
  void on_attach() override;
  void on_detach() override;

 private:
  class UiSystem* system_ = nullptr;
};

// Centre, half-extents and size of a box.
struct Bounds {
  glm::vec3 centre{0};
  glm::vec3 extents{0};
  glm::vec3 size{0};
  bool empty = true;  // no widget was found
};

// The union of the widgets on `o` and its descendants, measured in the local frame of `frame`.
// Measured in the frame of a UI camera that is a child of a fitted root, that is layout units
// with the origin at the screen's middle. Hidden widgets count only when asked.
Bounds relative_bounds(const Transform& frame, Object& o, bool include_hidden = false);
// The same in the frame of the top of o's hierarchy, the layout root.
Bounds layout_bounds(Object& o, bool include_hidden = false);

// Creates the template as a child of `parent` with its local position, rotation and scale reset
// and the parent's layer: a row for a board, a ship for a pool. An unknown template is logged and
// gives an empty Ref.
Ref<Object> add_child(Object& parent, std::string_view template_name);

}  // namespace engine::ui

/*
 * Converts between screen pixels and layout units, keeps a root scaled to the screen, and measures
 * or adds objects within a layout. A root registers with the UI system on attach, and the system
 * then calls fit on it, so the scale follows screen changes.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widget.h"

namespace engine::ui {

glm::vec3 layout_scale(int width, int height) {
  if (height <= 0) return {0, 0, 0};
  float w = static_cast<float>(width);
  float h = static_cast<float>(height);
  float s = 2.0f / h;
  // At 1920 × 1080 x becomes about 0.00347, so 512 layout units reach 1.78, half the width of a
  // view two units high.
  return {s * w / k_layout_width, s * h / k_layout_height, s};
}

glm::vec2 screen_to_layout(glm::vec2 px, const Screen& s) {
  if (s.width <= 0 || s.height <= 0) return {0, 0};
  // Pixel (0, 0) gives (-512, -384), the bottom left corner.
  return {(px.x / static_cast<float>(s.width) - 0.5f) * k_layout_width,
          (px.y / static_cast<float>(s.height) - 0.5f) * k_layout_height};
}

glm::vec2 layout_to_screen(glm::vec2 l, const Screen& s) {
  return {(l.x / k_layout_width + 0.5f) * static_cast<float>(s.width),
          (l.y / k_layout_height + 0.5f) * static_cast<float>(s.height)};
}

Root::~Root() = default;

void Root::fit(const Screen& s) {
  if (s.height <= 0) return;
  transform().set_local_scale(layout_scale(s));
}

void Root::on_attach() {
  system_ = world().system<UiSystem>();
  if (system_ != nullptr) system_->add(*this);
}

void Root::on_detach() {
  if (system_ != nullptr) system_->remove(*this);
  system_ = nullptr;
}

Bounds relative_bounds(const Transform& frame, Object& o, bool include_hidden) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  // Starts inside out, so the first corner sets both ends.
  glm::vec3 lo{inf}, hi{-inf};
  bool any = false;
  o.each_in_children<Widget>([&](Widget& widget) {
    Widget* w = &widget;
    if (!include_hidden && !w->enabled()) return;
    Rect r = w->local_rect();
    // All four corners are measured, since under rotation any of them can be the outermost.
    const glm::vec2 corners[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
    for (const glm::vec2& c : corners) {
      glm::vec3 p = frame.inverse_transform_point(w->transform().transform_point({c, 0}));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    any = true;
  }, include_hidden);
  // Without a widget the infinities would turn the centre into NaN.
  if (!any) return {};
  return {.centre = (lo + hi) * 0.5f, .extents = (hi - lo) * 0.5f, .size = hi - lo, .empty = false};
}

Bounds layout_bounds(Object& o, bool include_hidden) {
  return relative_bounds(*o.transform().root(), o, include_hidden);
}

Ref<Object> add_child(Object& parent, std::string_view template_name) {
  Ref<Object> child = parent.world().create(template_name, {0, 0, 0}, {1, 0, 0, 0}, &parent);
  if (Object* c = child.get()) {
    // Replaces the pose given to create with a local one, so the child sits exactly on its parent.
    c->transform().set_local_position({0, 0, 0});
    c->transform().set_local_rotation({1, 0, 0, 0});
    c->transform().set_local_scale({1, 1, 1});
    c->set_layer(parent.layer());
  }
  return child;
}

}  // namespace engine::ui

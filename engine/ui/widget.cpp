/*
 * Widgets join the world's UiSystem when attached and leave it when detached, which is how touches
 * reach them; handlers pass a named message on to their target object.
 */
#include "engine/ui/widget.h"

#include <glm/vec3.hpp>

#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

void Handler::call() const { call(Value{}); }

void Handler::call(const Value& arg) const {
  if (message.empty()) return;
  if (Object* o = target.get()) o->send_value(message, arg);
}

Widget::Widget(const WidgetDesc& d)
    : size_(d.size), pivot_(d.pivot), colour_(d.colour), depth_(d.depth), draggable_(d.draggable) {}

Widget::~Widget() = default;

Rect Widget::local_rect() const {
  // The pivot sits at the frame's origin: a 100 by 40 widget with pivot 0.5, 0 spans -50, 0 to 50,
  // 40.
  glm::vec2 min = -pivot_ * size_;
  return {min, min + size_};
}

void Widget::on_touch_held(const TouchInfo& t) {
  if (draggable_ && (t.delta.x != 0 || t.delta.y != 0)) object().send(k_drag_message, glm::vec3(t.delta, 0));
}

void Widget::on_attach() {
  system_ = world().system<UiSystem>();
  if (system_ != nullptr) system_->add(*this);
}

void Widget::on_detach() {
  if (system_ != nullptr) system_->remove(*this);
  system_ = nullptr;
}

}  // namespace engine::ui

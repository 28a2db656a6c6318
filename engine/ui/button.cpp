#include "engine/ui/button.h"

namespace engine::ui {

Button::Button(const ButtonDesc& d)
    : Sprite(WidgetDesc{.size = d.size, .pivot = d.pivot, .colour = d.colour, .depth = d.depth}, d.sprite),
      on_click(d.on_click),
      on_down(d.on_down),
      on_up(d.on_up),
      hover_(d.hover_sprite),
      pressed_(d.pressed_sprite),
      disabled_(d.disabled_sprite),
      interactable_(d.interactable) {}

const SpriteRef& Button::shown() const {
  const SpriteRef* pick = nullptr;
  if (!interactable_) pick = &disabled_;
  else if (held_over()) pick = &pressed_;
  else if (hovered()) pick = &hover_;
  return pick != nullptr && !pick->empty() ? *pick : base_sprite();
}

void Button::on_touch_down(const TouchInfo&) { on_down.call(); }

void Button::on_touch_up(const TouchInfo&, bool click) {
  // Released first, so a handler that reacts to the click sees the button already let go.
  on_up.call();
  if (click) on_click.call();
}

}  // namespace engine::ui

// A button: a sprite that a touch presses. A touch that begins on an enabled button and is lifted
// on it clicks it, which sends the click handler's message; a disabled button shows its disabled
// picture and lets touches through to whatever lies below. Buttons never take touches away from
// the game, which reads every touch itself.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/sprite.h"

namespace engine::ui {

struct ButtonDesc {
  glm::vec2 size{100, 100};
  glm::vec2 pivot{0.5f, 0.5f};
  Colour colour{1, 1, 1, 1};
  int depth = 0;
  std::string sprite;           // empty: an invisible button
  std::string hover_sprite;     // empty: the plain sprite
  std::string pressed_sprite;
  std::string disabled_sprite;
  bool interactable = true;
  Handler on_click;  // begun and lifted on the button
  Handler on_down;   // a finger began on it (buttons held down, like the retro steering)
  Handler on_up;     // that finger was lifted, wherever, or the touch was lost
};

class Button : public Sprite {
 public:
  explicit Button(const ButtonDesc& d = {});

  // The button's enabled state. A finger holding a button that becomes disabled lets go of it
  // without a click.
  bool interactable() const { return interactable_; }
  void set_interactable(bool on) { interactable_ = on; }

  const std::string& hover_sprite() const { return hover_.name(); }
  const std::string& pressed_sprite() const { return pressed_.name(); }
  const std::string& disabled_sprite() const { return disabled_.name(); }
  void set_hover_sprite(std::string_view n) { hover_.set(n); }
  void set_pressed_sprite(std::string_view n) { pressed_.set(n); }
  void set_disabled_sprite(std::string_view n) { disabled_.set(n); }

  // Held by a finger that is over it now.
  bool pressed() const { return held_over(); }

  bool accepts_touch() const override { return interactable_; }

  Handler on_click;
  Handler on_down;
  Handler on_up;

 protected:
  const SpriteRef& shown() const override;
  void on_touch_down(const TouchInfo&) override;
  void on_touch_up(const TouchInfo&, bool click) override;

 private:
  SpriteRef hover_;
  SpriteRef pressed_;
  SpriteRef disabled_;
  bool interactable_;
};

}  // namespace engine::ui

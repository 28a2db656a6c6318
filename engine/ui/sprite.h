// A picture from the atlas, by sprite name, stretched over the widget's rectangle.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/atlas.h"
#include "engine/ui/widget.h"

namespace engine::ui {

struct SpriteDesc {
  glm::vec2 size{100, 100};
  glm::vec2 pivot{0.5f, 0.5f};
  Colour colour{1, 1, 1, 1};
  int depth = 0;
  std::string sprite;
};

class Sprite : public Widget {
 public:
  explicit Sprite(const SpriteDesc& d = {});

  const std::string& sprite_name() const { return sprite_.name(); }
  void set_sprite(std::string_view name) { sprite_.set(name); }

  // The name drawn now (a button shows its hover, pressed or disabled picture).
  const std::string& shown_sprite_name() const { return shown().name(); }
  // What to draw: nothing for an empty name, the placeholder for an unknown one.
  const SpriteFrame* frame() const;

  void resolve_sprites(Atlas& atlas) override { shown().resolve(&atlas); }

 protected:
  Sprite(const WidgetDesc& w, std::string sprite);
  virtual const SpriteRef& shown() const { return sprite_; }
  const SpriteRef& base_sprite() const { return sprite_; }

 private:
  SpriteRef sprite_;
};

}  // namespace engine::ui

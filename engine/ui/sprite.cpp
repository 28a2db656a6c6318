/*
 * Resolves whichever sprite shown() picks, so a subclass changes the picture by overriding it;
 * without a UI system the atlas is null.
 */
#include "engine/ui/sprite.h"

#include "engine/ui/ui_system.h"

namespace engine::ui {

Sprite::Sprite(const SpriteDesc& d)
    : Sprite(WidgetDesc{.size = d.size, .pivot = d.pivot, .colour = d.colour, .depth = d.depth}, d.sprite) {}

Sprite::Sprite(const WidgetDesc& w, std::string sprite) : Widget(w), sprite_(std::move(sprite)) {}

const SpriteFrame* Sprite::frame() const { return shown().resolve(system() ? &system()->atlas() : nullptr); }

}  // namespace engine::ui

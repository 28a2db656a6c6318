/*
 * Hands size, pivot, colour and depth to the Widget base and keeps the text settings.
 */
#include "engine/ui/label.h"

namespace engine::ui {

Label::Label(const LabelDesc& d)
    : Widget(WidgetDesc{.size = d.size, .pivot = d.pivot, .colour = d.colour, .depth = d.depth}),
      text_(d.text),
      font_(d.font),
      font_size_(d.font_size),
      align_(d.align) {}

}  // namespace engine::ui

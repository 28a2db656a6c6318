// A line of text in a font at a size, aligned within the widget's rectangle.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/widget.h"

namespace engine::ui {

enum class Align { Left, Centre, Right };

struct LabelDesc {
  glm::vec2 size{200, 40};
  glm::vec2 pivot{0.5f, 0.5f};
  Colour colour{1, 1, 1, 1};
  int depth = 0;
  std::string text;
  std::string font;       // empty: the renderer's default font
  float font_size = 32;   // layout units
  Align align = Align::Centre;
};

class Label : public Widget {
 public:
  explicit Label(const LabelDesc& d = {});

  const std::string& text() const { return text_; }
  // Setting the text it already shows costs nothing, so per-frame refreshes are free.
  void set_text(std::string_view t) {
    if (t != text_) text_.assign(t);
  }
  const std::string& font() const { return font_; }
  void set_font(std::string_view f) { font_.assign(f); }
  float font_size() const { return font_size_; }
  void set_font_size(float s) { font_size_ = s; }
  Align align() const { return align_; }
  void set_align(Align a) { align_ = a; }

 private:
  std::string text_;
  std::string font_;
  float font_size_;
  Align align_;
};

}  // namespace engine::ui

// Text drawn in the world (the "Level" banner) or in the UI, with the font the render system
// loads. Its size is the height of one line in the object's units.
#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/mesh.h"
#include "engine/render/render_component.h"

namespace engine {

class Font;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class TextAlignment { Left, Center, Right };

struct TextMeshDesc {
  std::string text;
  glm::vec4 color{1};
  float size = 1;
  TextAnchor anchor = TextAnchor::MiddleCenter;
  TextAlignment alignment = TextAlignment::Center;
  float line_spacing = 1;
  int sorting_order = 0;
};

// One glyph's quad in the text's own units: corners from lo to hi, texture corners likewise.
struct GlyphQuad {
  glm::vec2 lo, hi;
  glm::vec2 uv_lo, uv_hi;
};

class TextMesh final : public RenderComponent<TextMesh> {
 public:
  TextMesh() = default;
  explicit TextMesh(const TextMeshDesc& d) : desc_(d) {}

  const std::string& text() const { return desc_.text; }
  void set_text(std::string t);
  glm::vec4 color() const { return desc_.color; }
  void set_color(glm::vec4 c) { desc_.color = c; }
  float size() const { return desc_.size; }
  void set_size(float s);
  TextAnchor anchor() const { return desc_.anchor; }
  void set_anchor(TextAnchor a);
  void set_alignment(TextAlignment a);
  const TextMeshDesc& desc() const { return desc_; }
  int sorting_order() const { return desc_.sorting_order; }

  // Laid out with the font; redone only after the text or its shape changed.
  const std::vector<GlyphQuad>& glyphs(const Font& font) const;
  // Bounds of the laid-out text in the object's units (empty when there is no font).
  Bounds local_bounds(const Font& font) const;
  std::uint64_t version() const { return version_; }

  std::size_t slot = static_cast<std::size_t>(-1);

 protected:
  bool keep_initial() override {
    initial_ = desc_;
    return true;
  }
  void restore_initial() override {
    desc_ = initial_;
    ++version_;
  }

 private:
  TextMeshDesc desc_;
  TextMeshDesc initial_;
  std::uint64_t version_ = 1;
  mutable std::uint64_t laid_out_ = 0;
  mutable const Font* laid_font_ = nullptr;
  mutable std::vector<GlyphQuad> glyphs_;
};

}  // namespace engine

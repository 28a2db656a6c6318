// A TrueType font baked into a texture atlas (stb_truetype), for text meshes and UI labels.
// Covers printable ASCII and Latin-1.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/text_mesh.h"
#include "engine/render/texture.h"

namespace engine {

class Font {
 public:
  // Null (with the reason in `error`) when the file cannot be read or is no font.
  static std::unique_ptr<Font> load(const std::filesystem::path& ttf, float pixel_height, std::string* error);
  // The game's font: DejaVu Sans from the system's font folder.
  static std::filesystem::path default_path();

  const TexturePtr& atlas() const { return atlas_; }
  // Quads for `text` with lines `size` units high, placed by anchor and alignment.
  void layout(std::string_view text, const TextMeshDesc& shape, std::vector<GlyphQuad>& out) const;
  float pixel_height() const { return pixel_height_; }

 private:
  struct Glyph {
    float x0, y0, x1, y1;  // pixel box relative to the pen on the baseline, y up
    float u0, v0, u1, v1;
    float advance;
    bool present = false;
  };
  const Glyph* glyph(char32_t c) const;
  // The width of the line that starts at byte i; i is left at the start of the next line.
  float line_width(std::string_view text, std::size_t& i, float k) const;
  float pixel_height_ = 0;
  float ascent_ = 0, descent_ = 0, line_gap_ = 0;  // pixels
  std::array<Glyph, 256> glyphs_{};
  TexturePtr atlas_;
};

// Decodes UTF-8; a bad byte counts as U+FFFD.
std::u32string utf8_decode(std::string_view s);
// The code point at byte i of s (i < s.size()), moving i past it.
char32_t utf8_next(std::string_view s, std::size_t& i);

}  // namespace engine

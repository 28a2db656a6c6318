/*
 * Turns a TrueType file into one texture of glyphs and text into quads that sample it. load bakes
 * the glyphs and keeps their boxes in pixels around a y-up baseline; layout later scales those to
 * the caller's units. Measuring and placing both read text through utf8_next and glyph, so widths
 * agree with what is drawn.
 */
#include "engine/render/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wconversion"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine {

// Reads one code point at i and moves i past it; i must be below s.size(). The lead byte gives the
// count of following bytes, each adding six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
char32_t utf8_next(std::string_view s, std::size_t& i) {
  auto c = static_cast<unsigned char>(s[i]);
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  // A stray continuation byte or a sequence cut off by the end yields U+FFFD and uses up one byte,
  // so a decoding loop still ends.
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k <= extra; ++k) {
    auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    // Steps over the lead byte alone, so that the byte which broke the sequence is read again as a
    // possible start.
    if ((cc >> 6) != 2) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

// Reserving one slot per byte is enough, since each code point uses at least one.
std::u32string utf8_decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) out.push_back(utf8_next(s, i));
  return out;
}

std::filesystem::path Font::default_path() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

std::unique_ptr<Font> Font::load(const std::filesystem::path& ttf, float pixel_height, std::string* error) {
  std::ifstream in(ttf, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + ttf.string() + " (install fonts-dejavu-core)";
    return nullptr;
  }
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // stb keeps a pointer into data rather than a copy, so data must outlive the uses of info below.
  stbtt_fontinfo info;
  if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
    if (error) *error = ttf.string() + " is not a TrueType font";
    return nullptr;
  }
  // Bakes codes 32 to 255. The glyph table is indexed by code point, so it needs at least 256
  // entries.
  constexpr int k_first = 32, k_count = 224, k_size = 1024;
  std::vector<unsigned char> bitmap(static_cast<std::size_t>(k_size) * k_size);
  std::vector<stbtt_bakedchar> baked(k_count);
  int rows = stbtt_BakeFontBitmap(data.data(), 0, pixel_height, bitmap.data(), k_size, k_size, k_first, k_count,
                                  baked.data());
  if (rows == 0) {
    if (error) *error = ttf.string() + " has no glyphs";
    return nullptr;
  }
  auto font = std::unique_ptr<Font>(new Font());
  font->pixel_height_ = pixel_height;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  float scale = stbtt_ScaleForPixelHeight(&info, pixel_height);
  font->ascent_ = static_cast<float>(ascent) * scale;
  font->descent_ = static_cast<float>(descent) * scale;
  font->line_gap_ = static_cast<float>(gap) * scale;
  for (int i = 0; i < k_count; ++i) {
    const stbtt_bakedchar& b = baked[static_cast<std::size_t>(i)];
    Glyph& g = font->glyphs_[static_cast<std::size_t>(k_first + i)];
    float w = static_cast<float>(b.x1 - b.x0), h = static_cast<float>(b.y1 - b.y0);
    g.x0 = b.xoff;
    g.x1 = b.xoff + w;
    // stb measures y downwards from the baseline and the quads use y up, hence the signs: yoff -10
    // with height 12 gives a top of 10 and a bottom of -2.
    g.y1 = -b.yoff;
    g.y0 = -b.yoff - h;
    // The atlas is stored bottom row first, so v runs up from its last baked row.
    g.u0 = static_cast<float>(b.x0) / k_size;
    g.u1 = static_cast<float>(b.x1) / k_size;
    g.v0 = 1.0f - static_cast<float>(b.y1) / k_size;
    g.v1 = 1.0f - static_cast<float>(b.y0) / k_size;
    g.advance = b.xadvance;
    g.present = true;
  }
  auto atlas = std::make_shared<Texture>();
  atlas->name = "font:" + ttf.stem().string();
  atlas->width = k_size;
  atlas->height = k_size;
  atlas->repeat = false;
  atlas->rgba.resize(static_cast<std::size_t>(k_size) * k_size * 4);
  for (int y = 0; y < k_size; ++y)
    for (int x = 0; x < k_size; ++x) {
      std::size_t src = static_cast<std::size_t>(y) * k_size + static_cast<std::size_t>(x);
      std::size_t dst = (static_cast<std::size_t>(k_size - 1 - y) * k_size + static_cast<std::size_t>(x)) * 4;
      // The colour is white even where nothing is drawn and only alpha carries the coverage, so
      // filtering at a glyph's edge brings in no dark fringe.
      atlas->rgba[dst] = atlas->rgba[dst + 1] = atlas->rgba[dst + 2] = 255;
      atlas->rgba[dst + 3] = bitmap[src];
    }
  font->atlas_ = std::move(atlas);
  return font;
}

// Code points that load did not mark present fall back to the question mark; null means that even
// this is absent.
const Font::Glyph* Font::glyph(char32_t c) const {
  if (c < glyphs_.size() && glyphs_[c].present) return &glyphs_[c];
  return glyphs_['?'].present ? &glyphs_['?'] : nullptr;
}

// Measures from i to the end of the line and leaves i after the newline, so repeated calls walk
// the text line by line. k scales pixels to the caller's units.
float Font::line_width(std::string_view text, std::size_t& i, float k) const {
  float w = 0;
  while (i < text.size()) {
    char32_t c = utf8_next(text, i);
    if (c == U'\n') break;
    if (const Glyph* g = glyph(c)) w += g->advance * k;
  }
  return w;
}

// Decodes as it goes and measures each line when it starts, so that laying out a label every
// frame allocates nothing once `out` has room.
void Font::layout(std::string_view text, const TextMeshDesc& shape, std::vector<GlyphQuad>& out) const {
  out.clear();
  float line_px = ascent_ - descent_;
  if (line_px <= 0 || text.empty()) return;
  float k = shape.size / line_px;  // units per pixel
  float line_step = shape.size * shape.line_spacing;

  // The block's size first, for the anchor.
  float block_w = 0;
  // A closing newline opens one more, empty line that the loop would not reach: "a\n" is used up
  // in one pass but counts as two lines.
  int lines = 0;
  for (std::size_t i = 0; i < text.size() || lines == 0;) {
    block_w = std::max(block_w, line_width(text, i, k));
    ++lines;
    if (i >= text.size() && text.back() == '\n') ++lines;
  }
  float block_h = shape.size + line_step * static_cast<float>(lines - 1);
  // The anchor's value is read as a 3 by 3 grid, row by row. Value 5 gives column 2 and row 1: the
  // block ends at x = 0 and is centred on y = 0.
  int col = static_cast<int>(shape.anchor) % 3, row = static_cast<int>(shape.anchor) / 3;
  float left = col == 0 ? 0 : col == 1 ? -block_w / 2 : -block_w;
  float top = row == 0 ? 0 : row == 1 ? block_h / 2 : block_h;

  // Takes its index by value, because line_width advances the one it is given and the drawing loop
  // must keep its own place.
  auto line_start = [&](std::size_t from) {
    float slack = block_w - line_width(text, from, k);
    return left + (shape.alignment == TextAlignment::Left ? 0 : shape.alignment == TextAlignment::Center ? slack / 2 : slack);
  };
  float pen_x = line_start(0);
  float baseline = top - ascent_ * k;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = utf8_next(text, i);
    if (c == U'\n') {
      pen_x = line_start(i);
      baseline -= line_step;
      continue;
    }
    const Glyph* g = glyph(c);
    if (g == nullptr) continue;
    // Glyphs without area, such as the space, add no quad but still move the pen.
    if (g->x1 > g->x0 && g->y1 > g->y0)
      out.push_back({{pen_x + g->x0 * k, baseline + g->y0 * k}, {pen_x + g->x1 * k, baseline + g->y1 * k},
                     {g->u0, g->v0}, {g->u1, g->v1}});
    pen_x += g->advance * k;
  }
}

}  // namespace engine

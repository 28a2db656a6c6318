/*
 * Setters raise a version, and glyphs() compares it with the one it last laid out, so several
 * edits cost one layout when the quads are next asked for. local_bounds() goes through the same
 * cache.
 */
#include "engine/render/text_mesh.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/font.h"
#include "engine/render/render_system.h"

namespace engine {

void TextMesh::set_text(std::string t) {
  if (t == desc_.text) return;
  desc_.text = std::move(t);
  ++version_;
}

void TextMesh::set_size(float s) {
  desc_.size = s;
  ++version_;
}

void TextMesh::set_anchor(TextAnchor a) {
  desc_.anchor = a;
  ++version_;
}

void TextMesh::set_alignment(TextAlignment a) {
  desc_.alignment = a;
  ++version_;
}

const std::vector<GlyphQuad>& TextMesh::glyphs(const Font& font) const {
  // laid_out_ starts at 0 and version_ at 1, so the first call lays out even empty text.
  if (laid_out_ != version_ || laid_font_ != &font) {
    font.layout(desc_.text, desc_, glyphs_);
    laid_out_ = version_;
    laid_font_ = &font;
  }
  return glyphs_;
}

Bounds TextMesh::local_bounds(const Font& font) const {
  const auto& g = glyphs(font);
  if (g.empty()) return {};
  glm::vec2 lo = g[0].lo, hi = g[0].hi;
  for (const auto& q : g) {
    lo = glm::min(lo, q.lo);
    hi = glm::max(hi, q.hi);
  }
  // Centre and half extents, flat in z: x from -2 to 4 gives centre 1, extent 3.
  return {{(lo + hi) * 0.5f, 0}, {(hi - lo) * 0.5f, 0}};
}

}  // namespace engine

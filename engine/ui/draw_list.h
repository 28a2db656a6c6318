// The 2D pass as data: each frame the UI's widgets, and the particle effects and text meshes that
// sit on the UI layer, become quads in world space, grouped by the UI camera they are seen
// through and laid out in painting order. Neighbouring quads that share a texture and a blend
// share a batch, so a field of sprites from one atlas costs one draw call. The GL backend only
// uploads and draws this list; everything about order, layout and clipping is decided here,
// without a GL context.
//
// Painting order within a view: render queue, then sorting layer, then depth (a widget's depth,
// an effect's or a text's sorting order), then the order the things were made in.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string_view>
#include <vector>

#include "engine/math/camera.h"
#include "engine/render/material.h"
#include "engine/render/text_mesh.h"

namespace engine {
class Font;
class ParticleSystem;
class RenderSystem;
class Transform;
}  // namespace engine

namespace engine::ui {

class UiSystem;
class Widget;
class Label;
class ProgressBar;
class Sprite;

// What a batch samples: plain white (solid colours), the soft particle dot, the font's glyph
// atlas, or a texture the render system knows by name.
enum class DrawTexture : std::uint8_t { White, Dot, Font, Named };

struct DrawVertex {
  glm::vec3 pos;     // world space
  glm::vec2 uv;
  glm::vec4 colour;  // multiplies the texture
};

struct DrawBatch {
  DrawTexture texture = DrawTexture::White;
  std::string_view texture_name;  // for Named: the name the sprite frame or effect gives
  Blend blend = Blend::Alpha;
  std::uint32_t first = 0;  // vertices, six to a quad
  std::uint32_t count = 0;
  int queue = Material::k_transparent_queue;  // of its first quad
  int layer = 0;                              // sorting layer of its first quad
};

struct DrawView {
  math::Camera lens;
  std::uint32_t first_batch = 0;
  std::uint32_t batch_count = 0;
};

struct DrawStats {
  int views = 0;
  int batches = 0;  // one draw call each
  int quads = 0;
  int widgets = 0;
  int sprites = 0;  // sprites and buttons drawn
  int labels = 0;
  int bars = 0;
  int glyphs = 0;
  int particles = 0;
  int texts = 0;
};

class DrawList {
 public:
  void clear();
  const std::vector<DrawView>& views() const { return views_; }
  const std::vector<DrawBatch>& batches() const { return batches_; }
  const std::vector<DrawVertex>& vertices() const { return vertices_; }
  const DrawStats& stats() const { return stats_; }
  // The batches of one view, in drawing order.
  const DrawBatch* view_batches(const DrawView& v) const { return batches_.data() + v.first_batch; }

 private:
  friend class DrawListBuilder;
  std::vector<DrawView> views_;
  std::vector<DrawBatch> batches_;
  std::vector<DrawVertex> vertices_;
  DrawStats stats_;
};

// Builds the list; keeps its working memory between frames, so a steady frame allocates nothing.
class DrawListBuilder {
 public:
  // `render` gives the font and the UI layer's effects and texts; without it only widgets
  // without text are drawn.
  void build(UiSystem& ui, RenderSystem* render, DrawList& out);

 private:
  enum class Kind : std::uint8_t { Widget, Particles, Text };
  struct Entry {
    Kind kind;
    const void* item;
    std::uint32_t view;
    int queue;
    int layer;
    int depth;
    std::uint32_t seq;
  };
  struct ViewRoot {
    math::Camera lens;
    const Transform* root;
    int depth;
    std::size_t index;
  };

  std::uint32_t view_of(Transform& t) const;
  void add_widget(const Widget& w, const Entry& e);
  void add_label(const Label& l, const Entry& e);
  void add_particles(const ParticleSystem& ps, const Entry& e);
  void add_text(const TextMesh& t, const Entry& e);
  void quad(const glm::mat4& m, glm::vec2 lo, glm::vec2 hi, glm::vec4 uv, glm::vec4 colour, DrawTexture tex,
            std::string_view name, const Entry& e, Blend blend = Blend::Alpha);
  void quad_corners(const glm::vec3 (&c)[4], glm::vec4 uv, glm::vec4 colour, DrawTexture tex, std::string_view name,
                    const Entry& e, Blend blend);
  void glyphs(const glm::mat4& m, const std::vector<GlyphQuad>& g, glm::vec2 offset, glm::vec4 colour, const Entry& e);

  DrawList* out_ = nullptr;
  const Font* font_ = nullptr;
  std::vector<ViewRoot> roots_;
  std::uint32_t touch_view_ = 0;
  std::vector<Entry> entries_;
  std::vector<GlyphQuad> glyphs_;
};

}  // namespace engine::ui

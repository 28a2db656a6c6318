/*
 * Turns visible widgets, and the particle systems and text meshes on the UI layer, into one list
 * of triangles cut into batches, view by view. build collects the cameras, makes an entry for each
 * item to draw, sorts the entries into drawing order and passes them to add_widget, add_particles
 * or add_text. Their quads all end in quad_corners, which appends the vertices and opens or
 * extends a batch. The helpers rely on members that build sets, such as out_ and font_, so they
 * work only during a build.
 */
#include "engine/ui/draw_list.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "engine/core/transform.h"
#include "engine/render/camera_component.h"
#include "engine/render/font.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

void DrawList::clear() {
  views_.clear();
  batches_.clear();
  vertices_.clear();
  stats_ = {};
}

// An item belongs to the view whose camera shares its root transform. With several cameras under
// one root the first in drawing order gets it; with none, the touch view does.
std::uint32_t DrawListBuilder::view_of(Transform& t) const {
  const Transform* root = t.root();
  for (std::size_t v = 0; v < roots_.size(); ++v)
    if (roots_[v].root == root) return static_cast<std::uint32_t>(v);
  return touch_view_;
}

void DrawListBuilder::build(UiSystem& ui, RenderSystem* render, DrawList& out) {
  out.clear();
  out_ = &out;
  // Without a font, labels and text meshes are left out and the rest is still drawn.
  font_ = render != nullptr ? render->font() : nullptr;

  roots_.clear();
  const auto& cams = ui.cameras();
  for (std::size_t i = 0; i < cams.size(); ++i) {
    UiCamera* c = cams[i];
    if (c == nullptr || !c->is_active_and_enabled()) continue;
    // The index remembers the camera's place in the system's list, which the sort by depth would
    // otherwise lose.
    roots_.push_back({c->camera(), c->transform().root(), c->depth, i});
  }
  // Without a camera of its own a widget is seen through the touch camera: the first active UI
  // camera, or one at the origin when there is none.
  if (roots_.empty()) roots_.push_back({ui.touch_camera(), nullptr, 0, 0});
  std::sort(roots_.begin(), roots_.end(), [](const ViewRoot& a, const ViewRoot& b) {
    return a.depth != b.depth ? a.depth < b.depth : a.index < b.index;
  });
  touch_view_ = 0;
  // The touch view is the camera that came first in the list, wherever the sort has put it. With
  // depths 5 and 2 the second camera moves to the front, and touch_view_ becomes 1.
  for (std::size_t v = 0; v < roots_.size(); ++v)
    if (roots_[v].index < roots_[touch_view_].index) touch_view_ = static_cast<std::uint32_t>(v);

  const SortingLayers& layers = ui.sorting_layers();
  entries_.clear();
  std::uint32_t seq = 0;
  for (const Widget* w : ui.widgets()) {
    // Numbers run on through widgets, particles and texts, so on a full tie a text draws over
    // particles and particles over a widget. Skipped items leave gaps, which do no harm since only
    // the order counts.
    ++seq;
    if (w == nullptr || !w->visible()) continue;
    entries_.push_back({Kind::Widget, w, view_of(w->transform()), Material::k_transparent_queue,
                        layers.order(w->sorting_layer()), w->depth(), seq});
  }
  if (render != nullptr) {
    for (const ParticleSystem* ps : render->particle_systems()) {
      ++seq;
      if (ps->particle_count() == 0 || ps->object().layer() != k_ui_layer) continue;
      entries_.push_back({Kind::Particles, ps, view_of(ps->transform()), ps->render_queue(),
                          layers.order(ps->sorting_layer()), ps->desc().sorting_order, seq});
    }
    if (font_ != nullptr)
      for (const TextMesh* t : render->texts()) {
        ++seq;
        if (t->text().empty() || t->object().layer() != k_ui_layer) continue;
        // Texts enter with layer order 0, and their sorting order is compared directly with the
        // depth of widgets in that layer.
        entries_.push_back({Kind::Text, t, view_of(t->transform()), Material::k_transparent_queue, 0,
                            t->sorting_order(), seq});
      }
  }
  // The sequence number settles every tie, which std::sort needs to give the same order each time,
  // as it does not keep equal elements in place. The layer outweighs the depth: layer 0 at depth 5
  // draws before layer 1 at depth 0.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    if (a.view != b.view) return a.view < b.view;
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.depth != b.depth) return a.depth < b.depth;
    return a.seq < b.seq;
  });

  out.views_.resize(roots_.size());
  // A view that gets no entries keeps these zero counts and is not counted in the stats.
  for (std::size_t v = 0; v < roots_.size(); ++v) out.views_[v] = {roots_[v].lens, 0, 0};
  std::size_t e = 0;
  while (e < entries_.size()) {
    std::uint32_t view = entries_[e].view;
    DrawView& dv = out.views_[view];
    // Must be set before the view's first quad: quad_corners compares it with the number of
    // batches, so that a quad does not join a batch of the view before.
    dv.first_batch = static_cast<std::uint32_t>(out.batches_.size());
    for (; e < entries_.size() && entries_[e].view == view; ++e) {
      const Entry& en = entries_[e];
      switch (en.kind) {
        case Kind::Widget: add_widget(*static_cast<const Widget*>(en.item), en); break;
        case Kind::Particles: add_particles(*static_cast<const ParticleSystem*>(en.item), en); break;
        case Kind::Text: add_text(*static_cast<const TextMesh*>(en.item), en); break;
      }
    }
    dv.batch_count = static_cast<std::uint32_t>(out.batches_.size()) - dv.first_batch;
    if (dv.batch_count > 0) ++out.stats_.views;
  }
  out.stats_.batches = static_cast<int>(out.batches_.size());
  out.stats_.quads = static_cast<int>(out.vertices_.size() / 6);
  out_ = nullptr;
}

void DrawListBuilder::quad_corners(const glm::vec3 (&c)[4], glm::vec4 uv, glm::vec4 colour, DrawTexture tex,
                                   std::string_view name, const Entry& e, Blend blend) {
  DrawList& out = *out_;
  const DrawView& view = out.views_[e.view];
  // A quad joins the batch before it when nothing between them would have to be drawn apart.
  bool join = out.batches_.size() > view.first_batch;
  if (join) {
    // Only the last batch is a candidate, since joining an earlier one would draw the quad beneath
    // what came in between. The name matters for named textures alone.
    const DrawBatch& last = out.batches_.back();
    join = last.texture == tex && last.blend == blend && (tex != DrawTexture::Named || last.texture_name == name);
  }
  if (!join)
    out.batches_.push_back({tex, name, blend, static_cast<std::uint32_t>(out.vertices_.size()), 0, e.queue, e.layer});
  // Corners come as lower left, upper left, upper right, lower right and take (u0, v0), (u0, v1),
  // (u1, v1), (u1, v0). The triangles are 0-1-2 and 0-2-3, six vertices in all, which the quad
  // count in build relies on.
  glm::vec2 a{uv.x, uv.y}, b{uv.x, uv.w}, cc{uv.z, uv.w}, d{uv.z, uv.y};
  out.vertices_.push_back({c[0], a, colour});
  out.vertices_.push_back({c[1], b, colour});
  out.vertices_.push_back({c[2], cc, colour});
  out.vertices_.push_back({c[0], a, colour});
  out.vertices_.push_back({c[2], cc, colour});
  out.vertices_.push_back({c[3], d, colour});
  out.batches_.back().count += 6;
}

void DrawListBuilder::quad(const glm::mat4& m, glm::vec2 lo, glm::vec2 hi, glm::vec4 uv, glm::vec4 colour,
                           DrawTexture tex, std::string_view name, const Entry& e, Blend blend) {
  // Empty or inverted rectangles and fully transparent quads stop here, before they could open a
  // batch.
  if (hi.x <= lo.x || hi.y <= lo.y || colour.a <= 0) return;
  // Corners are taken to world space here, so quads of widgets with different transforms can share
  // a batch.
  glm::vec3 c[4] = {glm::vec3(m * glm::vec4(lo.x, lo.y, 0, 1)), glm::vec3(m * glm::vec4(lo.x, hi.y, 0, 1)),
                    glm::vec3(m * glm::vec4(hi.x, hi.y, 0, 1)), glm::vec3(m * glm::vec4(hi.x, lo.y, 0, 1))};
  quad_corners(c, uv, colour, tex, name, e, blend);
}

void DrawListBuilder::glyphs(const glm::mat4& m, const std::vector<GlyphQuad>& g, glm::vec2 offset, glm::vec4 colour,
                             const Entry& e) {
  for (const GlyphQuad& q : g)
    quad(m, offset + q.lo, offset + q.hi, {q.uv_lo.x, q.uv_lo.y, q.uv_hi.x, q.uv_hi.y}, colour, DrawTexture::Font, {},
         e);
}

void DrawListBuilder::add_widget(const Widget& w, const Entry& e) {
  ++out_->stats_.widgets;
  // A frame without a texture is drawn with the white one, so its tint times the widget's colour
  // is what shows.
  auto frame_texture = [](const SpriteFrame& f) {
    return f.placeholder || f.texture.empty() ? DrawTexture::White : DrawTexture::Named;
  };
  glm::mat4 m = w.transform().world_matrix();
  if (const auto* l = dynamic_cast<const Label*>(&w)) {
    add_label(*l, e);
  } else if (const auto* bar = dynamic_cast<const ProgressBar*>(&w)) {
    ++out_->stats_.bars;
    // The background goes in first, so that the fill covers it.
    Rect r = w.local_rect();
    if (const SpriteFrame* f = bar->background_frame())
      quad(m, r.min, r.max, f->uv, f->tint * w.colour(), frame_texture(*f), f->texture, e);
    if (const SpriteFrame* f = bar->foreground_frame()) {
      // The fill shows the part of its picture that the value uncovers, like a gauge, rather
      // than squeezing the whole picture into the filled length.
      glm::vec4 uv = f->uv;
      float v = bar->value();
      switch (bar->direction()) {
        // The edge the fill grows from stays and the opposite one moves. With u from 0.5 to 0.75
        // and a value of 0.5, left to right shows 0.5 to 0.625 and right to left 0.625 to 0.75.
        case FillDirection::LeftToRight: uv.z = uv.x + (uv.z - uv.x) * v; break;
        case FillDirection::RightToLeft: uv.x = uv.z - (uv.z - uv.x) * v; break;
        case FillDirection::BottomToTop: uv.w = uv.y + (uv.w - uv.y) * v; break;
        case FillDirection::TopToBottom: uv.y = uv.w - (uv.w - uv.y) * v; break;
      }
      Rect fr = bar->fill_rect();
      quad(m, fr.min, fr.max, uv, f->tint * w.colour(), frame_texture(*f), f->texture, e);
    }
  } else if (const auto* sp = dynamic_cast<const Sprite*>(&w)) {
    if (const SpriteFrame* f = sp->frame()) {
      ++out_->stats_.sprites;
      Rect r = w.local_rect();
      quad(m, r.min, r.max, f->uv, f->tint * w.colour(), frame_texture(*f), f->texture, e);
    }
  }
}

void DrawListBuilder::add_label(const Label& l, const Entry& e) {
  if (font_ == nullptr || l.text().empty() || l.colour().a <= 0) return;
  Rect r = l.local_rect();
  TextMeshDesc shape;
  shape.size = l.font_size();
  // The anchor and this x must agree: a centred text hangs from the middle, while the other two
  // cases move x to the edge their anchor names.
  float x = r.centre().x;
  switch (l.align()) {
    case Align::Left:
      shape.anchor = TextAnchor::MiddleLeft;
      shape.alignment = TextAlignment::Left;
      x = r.min.x;
      break;
    case Align::Centre:
      shape.anchor = TextAnchor::MiddleCenter;
      shape.alignment = TextAlignment::Center;
      break;
    case Align::Right:
      shape.anchor = TextAnchor::MiddleRight;
      shape.alignment = TextAlignment::Right;
      x = r.max.x;
      break;
  }
  // The glyphs are laid out around the origin into a buffer kept between labels; the offset given
  // to glyphs() moves them into the rectangle.
  font_->layout(l.text(), shape, glyphs_);
  if (glyphs_.empty()) return;
  ++out_->stats_.labels;
  out_->stats_.glyphs += static_cast<int>(glyphs_.size());
  glm::mat4 m = l.transform().world_matrix();
  glm::vec2 at{x, r.centre().y};
  // A soft drop shadow under the letters keeps text readable over a bright sky or sea; it shares
  // the letters' batch.
  float off = std::max(1.5f, 0.05f * l.font_size());
  // The shadow is added first so that the letters lie over it. It falls right and down by a
  // twentieth of the font size, but at least 1.5: size 20 gives 1.5, size 40 gives 2. Its alpha
  // follows the label's, so both fade together.
  glyphs(m, glyphs_, at + glm::vec2(off, -off), {0, 0, 0, 0.45f * l.colour().a}, e);
  glyphs(m, glyphs_, at, l.colour(), e);
}

void DrawListBuilder::add_particles(const ParticleSystem& ps, const Entry& e) {
  const ParticleSystemDesc& d = ps.desc();
  const math::Camera& lens = out_->views_[e.view].lens;
  // Corners are spread along the camera's own axes, so particles face the viewer however their
  // system is turned.
  glm::vec3 right = lens.rotation * glm::vec3(1, 0, 0), up = lens.rotation * glm::vec3(0, 1, 0);
  bool local = d.space == ParticleSpace::Local;
  // Local particles pass through the system's matrix, the others are already in world space. The
  // matrix moves just the centre; the extent comes from size_of.
  glm::mat4 m = local ? ps.transform().world_matrix() : glm::mat4(1);
  DrawTexture tex = d.texture.empty() ? DrawTexture::Dot : DrawTexture::Named;
  // Opaque is drawn as Alpha, so that a particle's own alpha still counts.
  Blend blend = d.blend == Blend::Opaque ? Blend::Alpha : d.blend;
  const Particle* p = ps.particles();
  for (int i = 0; i < ps.particle_count(); ++i) {
    glm::vec3 c = local ? glm::vec3(m * glm::vec4(p[i].position, 1)) : p[i].position;
    float h = ps.size_of(p[i]) * 0.5f;
    glm::vec3 corners[4] = {c - right * h - up * h, c - right * h + up * h, c + right * h + up * h,
                            c + right * h - up * h};
    glm::vec4 col = ps.color_of(p[i]);
    // quad_corners has no transparency test of its own, unlike quad, so faded particles are
    // dropped here. The stats still count them.
    if (col.a <= 0) continue;
    quad_corners(corners, {0, 0, 1, 1}, col, tex, d.texture, e, blend);
  }
  out_->stats_.particles += ps.particle_count();
}

void DrawListBuilder::add_text(const TextMesh& t, const Entry& e) {
  // The font needs no null check, because build makes text entries only when it has one.
  const auto& g = t.glyphs(*font_);
  if (g.empty() || t.color().a <= 0) return;
  ++out_->stats_.texts;
  out_->stats_.glyphs += static_cast<int>(g.size());
  glyphs(t.transform().world_matrix(), g, {0, 0}, t.color(), e);
}

}  // namespace engine::ui

// The 2D draw list, built headless: painting order, batching by texture, sorting layers, render
// queues, label layout and the views widgets are seen through.
#include "engine/ui/draw_list.h"

#include <gtest/gtest.h>

#include "engine/render/camera_component.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "tests/engine/ui/ui_fixture.h"

namespace ui = engine::ui;

namespace {

struct ListFixture : uitest::Layout {
  ListFixture() {
    ui().atlas().add("ship", {.texture = "field", .uv = {0, 0, 0.5f, 0.5f}, .pixels = {32, 16}});
    ui().atlas().add("sub", {.texture = "field", .uv = {0.5f, 0, 1, 0.5f}, .pixels = {32, 16}});
    ui().atlas().add("panel", {.texture = "panel"});
  }
  ui::Sprite& sprite(const char* name, const char* frame, glm::vec2 at, int depth) {
    return make(name, at).add<ui::Sprite>(ui::SpriteDesc{.size = {40, 20}, .depth = depth, .sprite = frame});
  }
  ui::Label& label(const char* text, glm::vec2 at, int depth, ui::Align align = ui::Align::Centre) {
    return make("label", at).add<ui::Label>(
        ui::LabelDesc{.size = {300, 40}, .depth = depth, .text = text, .font_size = 32, .align = align});
  }
  engine::ParticleSystem& effect(const char* name, int depth, std::string layer = "") {
    engine::Object& o = make(name, {0, 0});
    o.set_layer(engine::k_ui_layer);
    auto& ps = o.add<engine::ParticleSystem>(engine::ParticleSystemDesc{
        .max_particles = 4, .play_on_enable = false, .texture = "spark", .sorting_order = depth,
        .sorting_layer = std::move(layer)});
    ps.emit(3);
    return ps;
  }
  const ui::DrawList& build() {
    builder.build(ui(), engine::renderer(h.world()), list);
    return list;
  }
  // The texture of each batch in order: a name, or "white", "dot", "font".
  std::vector<std::string> textures() {
    std::vector<std::string> out;
    for (const ui::DrawBatch& b : build().batches()) switch (b.texture) {
        case ui::DrawTexture::White: out.emplace_back("white"); break;
        case ui::DrawTexture::Dot: out.emplace_back("dot"); break;
        case ui::DrawTexture::Font: out.emplace_back("font"); break;
        case ui::DrawTexture::Named: out.emplace_back(b.texture_name); break;
      }
    return out;
  }
  ui::DrawListBuilder builder;
  ui::DrawList list;
};

using Batches = std::vector<std::string>;

TEST(DrawList, SpritesOfOneTextureShareABatchUntilSomethingElsePaintsBetween) {
  ListFixture f;
  f.sprite("a", "ship", {-100, 0}, 0);
  f.sprite("b", "sub", {0, 0}, 0);
  f.sprite("c", "ship", {100, 0}, 2);
  EXPECT_EQ(f.textures(), (Batches{"field"}));
  EXPECT_EQ(f.list.stats().quads, 3);

  // A panel painted between the two depths must split them, or it would cover the wrong one.
  f.sprite("p", "panel", {0, 0}, 1);
  EXPECT_EQ(f.textures(), (Batches{"field", "panel", "field"}));
  // Made in another order, the depths still decide.
  f.sprite("d", "ship", {0, 50}, -1);
  EXPECT_EQ(f.textures(), (Batches{"field", "panel", "field"}));
  EXPECT_EQ(f.list.batches()[0].count, 18u);  // d, a, b
}

TEST(DrawList, QuadsAreInWorldSpaceAtTheWidgetsPlace) {
  ListFixture f;
  f.sprite("a", "ship", {100, 50}, 0);
  const auto& v = f.build().vertices();
  ASSERT_EQ(v.size(), 6u);
  glm::vec3 scale = f.root->transform().lossy_scale();
  // Corners a, b, c of the first triangle: bottom left, top left, top right of the 40 × 20 rect.
  EXPECT_NEAR(v[0].pos.x, 80 * scale.x, 1e-5f);
  EXPECT_NEAR(v[0].pos.y, 40 * scale.y, 1e-5f);
  EXPECT_NEAR(v[2].pos.x, 120 * scale.x, 1e-5f);
  EXPECT_NEAR(v[2].pos.y, 60 * scale.y, 1e-5f);
  EXPECT_EQ(v[2].uv, glm::vec2(0.5f, 0.5f));
}

TEST(DrawList, HiddenAndTransparentWidgetsDrawNothing) {
  ListFixture f;
  f.sprite("a", "ship", {0, 0}, 0).object().set_active(false);
  f.sprite("b", "ship", {0, 0}, 0).set_colour({1, 1, 1, 0});
  f.sprite("c", "ship", {0, 0}, 0).set_enabled(false);
  EXPECT_TRUE(f.textures().empty());
}

TEST(DrawList, SortingLayersPaintOverDepthAndUnknownLayersAreTheDefault) {
  ListFixture f;
  f.ui().sorting_layers().add("RetroEnemyWeapon");
  f.sprite("top", "panel", {0, 0}, 50);
  f.effect("fx", 0, "RetroEnemyWeapon");
  f.effect("stray", 0, "NoSuchLayer");
  // The stray effect sits in the default layer below the panel's depth; the weapon layer's
  // effect comes above the panel although its order is lower.
  EXPECT_EQ(f.textures(), (Batches{"spark", "panel", "spark"}));
  EXPECT_EQ(f.list.batches()[2].layer, 1);
  EXPECT_EQ(f.list.stats().particles, 6);
}

TEST(DrawList, ARenderQueueBelowTheTransparentOneDrawsFirst) {
  ListFixture f;
  f.sprite("s", "panel", {0, 0}, 0);
  auto& ps = f.effect("fx", 10);
  EXPECT_EQ(f.textures(), (Batches{"panel", "spark"}));
  auto mat = std::make_shared<engine::Material>();
  mat->render_queue = 2500;
  ps.set_shared_material(mat);
  EXPECT_EQ(f.textures(), (Batches{"spark", "panel"}));
  EXPECT_EQ(f.list.batches()[0].queue, 2500);
}

TEST(DrawList, EffectsOffTheUiLayerAreLeftToTheSceneCameras) {
  ListFixture f;
  f.effect("fx", 0).object().set_layer(0);
  EXPECT_TRUE(f.textures().empty());
}

TEST(DrawList, LabelsAreLaidOutIntoShadowThenLetterQuadsInTheirRect) {
  ListFixture f;
  if (engine::renderer(f.h.world())->font() == nullptr) GTEST_SKIP() << "no font on this machine";
  struct Case {
    ui::Align align;
    float left_edge, right_edge;  // where the text must start or end, in the label's frame
  };
  for (Case c : {Case{ui::Align::Left, -150, 150}, Case{ui::Align::Centre, -150, 150}, Case{ui::Align::Right, -150, 150}}) {
    ListFixture g;
    ui::Label& l = g.label("SCORE", {0, 0}, 0, c.align);
    const ui::DrawList& list = g.build();
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].texture, ui::DrawTexture::Font);
    int glyphs = list.stats().glyphs;
    EXPECT_EQ(glyphs, 5);
    ASSERT_EQ(list.vertices().size(), static_cast<std::size_t>(2 * glyphs * 6));
    // Shadows first, dark and see-through; then the letters in the label's colour.
    EXPECT_EQ(list.vertices().front().colour.r, 0.0f);
    EXPECT_LT(list.vertices().front().colour.a, 1.0f);
    EXPECT_EQ(list.vertices().back().colour, l.colour());
    float lo = 1e9f, hi = -1e9f;
    glm::vec3 s = g.root->transform().lossy_scale();
    for (std::size_t i = static_cast<std::size_t>(glyphs) * 6; i < list.vertices().size(); ++i) {
      lo = std::min(lo, list.vertices()[i].pos.x / s.x);
      hi = std::max(hi, list.vertices()[i].pos.x / s.x);
    }
    EXPECT_GE(lo, c.left_edge - 4);
    EXPECT_LE(hi, c.right_edge + 4);
    switch (c.align) {
      case ui::Align::Left: EXPECT_NEAR(lo, -150, 8); break;
      case ui::Align::Right: EXPECT_NEAR(hi, 150, 8); break;
      case ui::Align::Centre: EXPECT_NEAR(lo + hi, 0, 8); break;
    }
  }
}

TEST(DrawList, EachRootIsSeenThroughItsOwnCameraInDepthOrder) {
  ListFixture f;
  f.sprite("hud", "panel", {0, 0}, 0);
  // A second root with a camera of lower depth: drawn first, in its own view.
  engine::Object& field = f.h.world().create_object("Field");
  f.h.world().create_object("FieldCamera", &field).add<ui::UiCamera>(ui::UiCameraDesc{.orthographic_size = 384, .depth = -5});
  f.h.world().create_object("ship", &field).add<ui::Sprite>(ui::SpriteDesc{.size = {40, 20}, .sprite = "ship"});
  const ui::DrawList& list = f.build();
  ASSERT_EQ(list.views().size(), 2u);
  EXPECT_EQ(list.views()[0].lens.ortho_half_height, 384);
  ASSERT_EQ(list.views()[0].batch_count, 1u);
  EXPECT_EQ(list.view_batches(list.views()[0])->texture_name, "field");
  ASSERT_EQ(list.views()[1].batch_count, 1u);
  EXPECT_EQ(list.view_batches(list.views()[1])->texture_name, "panel");
}

TEST(FrameCamera, KeepsTheWholeFrameInViewOnAnyScreen) {
  struct Case {
    int w, h;
    float size;
  };
  for (Case c : {Case{1024, 768, 384}, Case{1920, 1080, 384}, Case{1000, 1000, 512}, Case{768, 1024, 682.6667f}}) {
    engine::Screen s{.width = c.w, .height = c.h};
    EXPECT_NEAR(ui::FrameCamera::size_for({1024, 768}, s), c.size, 1e-3f) << c.w << "x" << c.h;
  }
}

}  // namespace

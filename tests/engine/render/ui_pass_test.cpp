// The renderer's UI pass in SDL's offscreen driver: widgets of a fitted 1024 × 768 layout drawn
// over the scene, checked by regions of the frame.
#include <gtest/gtest.h>

#include "engine/core/alloc_counter.h"
#include "engine/render/camera_component.h"
#include "engine/render/texture.h"
#include "engine/ui/ui.h"
#include "tests/support/offscreen.h"

using engine::testing::Offscreen;
namespace ui = engine::ui;

namespace {

#define REQUIRE_GL(o) \
  if (!(o).unavailable().empty()) GTEST_SKIP() << "no offscreen GL: " << (o).unavailable()

// A black scene, a fitted layout root with its camera, and helpers to place widgets in layout
// units and read the frame back in them.
struct UiScene {
  Offscreen o;
  engine::Object* root = nullptr;

  UiScene() {
    if (!o.unavailable().empty()) return;
    engine::World& w = o.world();
    w.create_object("cam").add<engine::CameraComponent>(engine::CameraDesc{.clear_color = {0, 0, 0, 1}});
    root = &w.create_object("UIRoot");
    root->set_layer(engine::k_ui_layer);
    root->add<ui::Root>();
    w.create_object("UICamera", root).add<ui::UiCamera>();
  }
  ui::Atlas& atlas() { return o.world().system<ui::UiSystem>()->atlas(); }
  engine::Object& at(const char* name, glm::vec2 layout) {
    engine::Object& obj = o.world().create_object(name, root);
    obj.set_layer(engine::k_ui_layer);
    obj.transform().set_local_position({layout, 0});
    return obj;
  }
  // The mean colour of a box given in layout units, from its centre and size.
  static glm::vec4 mean(const engine::Image& img, glm::vec2 centre, glm::vec2 size) {
    glm::vec2 lo = centre - size * 0.5f + glm::vec2(512, 384), hi = centre + size * 0.5f + glm::vec2(512, 384);
    return img.mean(static_cast<int>(lo.x), static_cast<int>(lo.y), static_cast<int>(hi.x), static_cast<int>(hi.y));
  }
  static int bright(const engine::Image& img, glm::vec2 centre, glm::vec2 size) {
    glm::ivec2 lo = glm::ivec2(centre - size * 0.5f) + glm::ivec2(512, 384);
    glm::ivec2 hi = glm::ivec2(centre + size * 0.5f) + glm::ivec2(512, 384);
    int n = 0;
    for (int y = lo.y; y < hi.y; ++y)
      for (int x = lo.x; x < hi.x; ++x) {
        glm::vec4 c = img.at(x, y);
        n += c.r + c.g + c.b > 2.4f ? 1 : 0;
      }
    return n;
  }
};

bool near(glm::vec4 c, glm::vec3 want, float tol = 0.08f) {
  return std::abs(c.r - want.r) < tol && std::abs(c.g - want.g) < tol && std::abs(c.b - want.b) < tol;
}

TEST(UiPass, SpritesBarsAndLabelsLandWhereTheLayoutPutsThem) {
  UiScene s;
  REQUIRE_GL(s.o);
  // A texture whose left half is green and right half blue; the frame shows only the blue half.
  auto tex = engine::Texture::generate("ui_test_halves", 16, 4, [](float u, float) {
    return u < 0.5f ? glm::vec4(0, 1, 0, 1) : glm::vec4(0, 0, 1, 1);
  });
  tex->smooth = false;
  engine::renderer(s.o.world())->add_texture(tex);
  s.atlas().add("blue_half", ui::SpriteFrame{.texture = "ui_test_halves", .uv = {0.5f, 0, 1, 1}});
  s.atlas().add("red", ui::SpriteFrame{.tint = {1, 0, 0, 1}, .placeholder = true});
  s.atlas().add("bar_back", ui::SpriteFrame{.tint = {0.2f, 0.2f, 0.2f, 1}, .placeholder = true});
  s.atlas().add("bar_fill", ui::SpriteFrame{.tint = {1, 1, 0, 1}, .placeholder = true});

  // A placeholder sprite tinted by its widget's colour; a textured one; a hidden one.
  s.at("tinted", {-300, 200}).add<ui::Sprite>(ui::SpriteDesc{.size = {100, 100}, .colour = {1, 1, 1, 0.5f}, .sprite = "red"});
  s.at("textured", {-100, 200}).add<ui::Sprite>(ui::SpriteDesc{.size = {100, 100}, .sprite = "blue_half"});
  s.at("hidden", {100, 200}).add<ui::Sprite>(ui::SpriteDesc{.size = {100, 100}, .sprite = "red"}).set_enabled(false);
  // The later sprite, though drawn over, loses to the deeper one made first.
  s.at("over", {300, 200}).add<ui::Sprite>(ui::SpriteDesc{.size = {100, 100}, .depth = 3, .sprite = "red"});
  s.at("under", {300, 200}).add<ui::Sprite>(ui::SpriteDesc{.size = {140, 140}, .depth = 1, .sprite = "blue_half"});
  auto& bar = s.at("bar", {0, 0}).add<ui::ProgressBar>(
      ui::ProgressBarDesc{.size = {400, 40}, .value = 0.5f, .background = "bar_back", .foreground = "bar_fill"});
  s.at("left", {0, -150}).add<ui::Label>(
      ui::LabelDesc{.size = {600, 60}, .text = "HELLO", .font_size = 48, .align = ui::Align::Left});
  s.at("right", {0, -250}).add<ui::Label>(ui::LabelDesc{
      .size = {600, 60}, .colour = {1, 1, 1, 1}, .text = "HELLO", .font_size = 48, .align = ui::Align::Right});

  const engine::Image* img = s.o.capture();
  ASSERT_NE(img, nullptr);
  EXPECT_TRUE(near(UiScene::mean(*img, {-300, 200}, {80, 80}), {0.5f, 0, 0})) << "half-transparent red";
  EXPECT_TRUE(near(UiScene::mean(*img, {-100, 200}, {80, 80}), {0, 0, 1})) << "only the blue half of the texture";
  EXPECT_TRUE(near(UiScene::mean(*img, {100, 200}, {80, 80}), {0, 0, 0})) << "a hidden sprite draws nothing";
  EXPECT_TRUE(near(UiScene::mean(*img, {300, 200}, {80, 80}), {1, 0, 0})) << "the deeper sprite on top";
  EXPECT_TRUE(near(UiScene::mean(*img, {300, 260}, {100, 10}), {0, 0, 1})) << "the shallower one around it";
  EXPECT_TRUE(near(UiScene::mean(*img, {-100, 0}, {180, 30}), {1, 1, 0})) << "the filled half of the bar";
  EXPECT_TRUE(near(UiScene::mean(*img, {100, 0}, {180, 30}), {0.2f, 0.2f, 0.2f})) << "the empty half";
  EXPECT_TRUE(near(UiScene::mean(*img, {0, 40}, {400, 20}), {0, 0, 0})) << "nothing above the bar";

  // Each label's letters sit at its own end of the rectangle, vertically centred in it.
  EXPECT_GT(UiScene::bright(*img, {-200, -150}, {200, 50}), 300);
  EXPECT_EQ(UiScene::bright(*img, {200, -150}, {200, 50}), 0);
  EXPECT_GT(UiScene::bright(*img, {200, -250}, {200, 50}), 300);
  EXPECT_EQ(UiScene::bright(*img, {-200, -250}, {200, 50}), 0);
  EXPECT_EQ(UiScene::bright(*img, {0, -200}, {600, 30}), 0) << "nothing between the lines";
  EXPECT_EQ(s.o.render().stats().widgets, 7) << "the hidden sprite is not drawn";

  // The bar follows its value; an emptied bar shows only its back.
  bar.set_value(0);
  img = s.o.capture();
  ASSERT_NE(img, nullptr);
  EXPECT_TRUE(near(UiScene::mean(*img, {-100, 0}, {180, 30}), {0.2f, 0.2f, 0.2f}));
}

// The layout keeps its 1024 × 768 frame on any window: the UI camera's view is two units high
// and the root scales the layout into it, so a widget at a corner of the layout stays at that
// corner of the screen.
TEST(UiPass, ALayoutCornerStaysAtTheScreenCorner) {
  UiScene s;
  REQUIRE_GL(s.o);
  s.atlas().add("green", ui::SpriteFrame{.tint = {0, 1, 0, 1}, .placeholder = true});
  s.at("corner", {-512, 384}).add<ui::Sprite>(ui::SpriteDesc{.size = {64, 64}, .pivot = {0, 1}, .sprite = "green"});
  // An unknown sprite name shows the magenta placeholder instead of nothing.
  s.at("missing", {512, -384}).add<ui::Sprite>(ui::SpriteDesc{.size = {64, 64}, .pivot = {1, 0}, .sprite = "nope"});
  s.o.step();  // the root is fitted at the start of a frame
  const engine::Image* img = s.o.capture();
  ASSERT_NE(img, nullptr);
  EXPECT_TRUE(near(img->mean(4, 708, 60, 764), {0, 1, 0}));
  EXPECT_TRUE(near(img->mean(70, 640, 120, 700), {0, 0, 0}));
  EXPECT_TRUE(near(img->mean(964, 4, 1020, 60), {1, 0, 1}));
}

TEST(UiPass, SteadyFramesWithWidgetsAllocateNothing) {
  if (!engine::alloc::available()) GTEST_SKIP() << "allocation counter unavailable (sanitizer build)";
  UiScene s;
  REQUIRE_GL(s.o);
  s.atlas().add("red", ui::SpriteFrame{.tint = {1, 0, 0, 1}, .placeholder = true});
  s.at("sprite", {-200, 0}).add<ui::Sprite>(ui::SpriteDesc{.sprite = "red"});
  s.at("button", {0, 0}).add<ui::Button>(ui::ButtonDesc{.sprite = "red"});
  s.at("bar", {200, 0}).add<ui::ProgressBar>(ui::ProgressBarDesc{.value = 0.3f, .background = "red", .foreground = "red"});
  auto& label = s.at("label", {0, -200}).add<ui::Label>(ui::LabelDesc{.text = "0001250", .font_size = 40});
  s.o.step(10);
  engine::alloc::Scope scope;
  for (int i = 0; i < 30; ++i) {
    label.set_text(i % 2 == 0 ? "0001250" : "0001300");
    s.o.step();
  }
  EXPECT_EQ(scope.allocations(), 0u);
}

}  // namespace

/*
 * Checks how a layout of 1024 by 768 units is fitted to screens of other shapes, and that touches,
 * bounds and cameras agree with that fit. The root's scale stretches the layout over the screen,
 * touches in pixels are matched to widgets in layout units, and bounds are measured in a frame
 * where the stretch has dropped out. The remaining tests cover adding a child from a template and
 * a camera sized to the pixels of the screen.
 */
#include "engine/ui/layout.h"

#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "tests/engine/ui/ui_fixture.h"

using engine::Object;
using engine::Screen;
using namespace engine::ui;
using uitest::Layout;
using uitest::Recorder;

namespace {

TEST(LayoutRoot, ScalesTheLayoutToFillTheScreen) {
  struct Case {
    int w, h;
    glm::vec3 scale;
  };
  // The expected x scale is 2 × w / (1024 × h), so 2048 × 768 gives 4 / 768. The y scale stays 2 /
  // 768, which makes the layout two world units high on any of these screens, and z is 2 / h.
  const Case cases[] = {
      {1024, 768, {2.0f / 768, 2.0f / 768, 2.0f / 768}},  // no distortion
      {2048, 768, {4.0f / 768, 2.0f / 768, 2.0f / 768}},  // stretched sideways
      {1920, 1080, {2.0f * 1920 / (1024 * 1080.0f), 2.0f / 768, 2.0f / 1080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    Layout l{Screen{.width = c.w, .height = c.h}};
    glm::vec3 s = l.root->transform().local_scale();
    EXPECT_NEAR(s.x, c.scale.x, 1e-7);
    EXPECT_NEAR(s.y, c.scale.y, 1e-7);
    EXPECT_NEAR(s.z, c.scale.z, 1e-7);
    // The layout's corners land on the screen's corners, seen through the UI camera.
    engine::math::Camera cam = l.ui().touch_camera();
    glm::vec2 size{static_cast<float>(c.w), static_cast<float>(c.h)};
    glm::vec3 corner = cam.world_to_screen(l.root->transform().transform_point({512, 384, 0}), size);
    EXPECT_NEAR(corner.x, c.w, 1e-3);
    EXPECT_NEAR(corner.y, c.h, 1e-3);
  }
  // A window with no height keeps the last scale.
  Layout l{Screen{.width = 2048, .height = 768}};
  // The height is a divisor in the x and z scales, so fitting to zero would spoil them. The frame
  // that follows must leave 4 / 768 in place.
  l.h.world().screen().height = 0;
  l.h.step();
  EXPECT_NEAR(l.root->transform().local_scale().x, 4.0f / 768, 1e-7);
}

TEST(LayoutRoot, TouchesFindWidgetsInLayoutUnitsOnAStretchedScreen) {
  Layout l{Screen{.width = 2048, .height = 768}};
  Object& o = l.make("HealthButton", {400, 300});
  auto& rec = o.add<Recorder>(std::vector<std::string>{"Hit"});
  o.add<Button>(ButtonDesc{.size = {100, 50}, .on_click = {&o, "Hit"}});
  // Layout x 449 is pixel (449 / 1024 + 0.5) × 2048 = 1922, 451 is 1926; y 324 is 708, 326 is 710.
  const std::pair<glm::vec2, bool> taps[] = {
      {{1922, 684}, true}, {{1926, 684}, false}, {{1824, 708}, true}, {{1824, 710}, false}};
  // The taps come in pairs, one unit inside and one outside: first at the right edge, x = 400 +
  // 50, then at the top edge, y = 300 + 25.
  for (auto [px, hit] : taps) {
    rec.heard.clear();
    l.h.touch_begin(0, px);
    l.h.touch_end(0);
    l.h.step();
    EXPECT_EQ(rec.heard.size(), hit ? 1u : 0u) << px.x << "," << px.y;
  }
  EXPECT_EQ(screen_to_layout({1922, 684}, l.h.world().screen()), glm::vec2(449, 300));
}

TEST(LayoutBounds, MeasuredInTheUiCameraFrameTheyGiveTheButtonsScreenRectangle) {
  Layout l{Screen{.width = 2048, .height = 768}};
  Object& button = l.make("FireHealthButton", {-400, -300});
  button.add<Button>(ButtonDesc{.size = {100, 60}});
  Object& icon = l.make("icon", {70, 0}, &button);
  icon.add<Sprite>(SpriteDesc{.size = {40, 40}});
  // Being inactive, it must not count: it sits at layout x = -400 + 900 = 500 and would pull the
  // box far to the right.
  Object& hidden = l.make("hidden", {900, 0}, &button);
  hidden.add<Sprite>();
  hidden.set_active(false);

  const engine::Transform& cam = l.root->find_child("Camera")->transform();
  // The button covers x -450 to -350 and the icon, centred at -330, covers -350 to -310. Together
  // they are 140 wide around -380, and the icon's 40 units of height fit within the button's 60.
  Bounds b = relative_bounds(cam, button);
  ASSERT_FALSE(b.empty);
  EXPECT_NEAR(b.centre.x, -400 + 20, 1e-3);  // x from -450 to -310
  EXPECT_NEAR(b.centre.y, -300, 1e-3);
  EXPECT_NEAR(b.extents.x, 70, 1e-3);
  EXPECT_NEAR(b.size.y, 60, 1e-3);
  // The submarine's rectangle: x = (c.x + 512 - e.x) × RatioX, RatioX = 2048 / 1024.
  EXPECT_NEAR((b.centre.x + 512 - b.extents.x) * 2, 124, 1e-3);
  EXPECT_NEAR(b.size.x * 2, 280, 1e-3);

  // Turned a quarter, the box turns with it; the root's own frame gives the same numbers.
  button.transform().set_local_euler({0, 0, 90});
  // The icon's offset of 70 now points up, so it covers y -250 to -210 above the button's -350 to
  // -250. That makes 140 high around -280, and 60 wide.
  Bounds r = layout_bounds(button);
  EXPECT_NEAR(r.size.x, 60, 1e-3);
  EXPECT_NEAR(r.size.y, 140, 1e-3);
  EXPECT_NEAR(r.centre.y, -300 + 20, 1e-3);
  EXPECT_TRUE(layout_bounds(l.h.world().create_object("bare")).empty);
}

TEST(AddChild, CopiesATemplateUnderItsParentWithTheLocalTransformReset) {
  auto cat = std::make_shared<engine::Catalogue>();
  // The template moves and scales its own root, so the zero position and unit scale checked below
  // can only come from a reset made after it was built.
  cat->add_template("RowTemplate", [](engine::World& w, Object& root) {
    root.transform().set_local_position({5, 6, 7});
    root.transform().set_local_scale({3, 3, 3});
    w.create_object("NameLabel", &root).add<Label>();
  });
  Layout l{{}, cat};
  Object& frame = l.make("ParentFrame", {-200, 100});
  // The parent is turned and has a layer of its own: the row must keep no rotation relative to it,
  // yet take over the layer.
  frame.transform().set_local_euler({0, 0, 90});
  frame.set_layer(5);
  engine::Ref<Object> row = add_child(frame, "RowTemplate");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->transform().parent(), &frame.transform());
  EXPECT_EQ(row->transform().local_position(), glm::vec3(0));
  EXPECT_EQ(row->transform().local_scale(), glm::vec3(1));
  EXPECT_EQ(row->transform().local_rotation(), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(row->layer(), 5);
  EXPECT_NE(row->find_child("NameLabel")->get<Label>(), nullptr);

  // A name the catalogue does not hold gives back an empty reference and a line in the log.
  EXPECT_FALSE(add_child(frame, "RowTemplat"));
  EXPECT_TRUE(l.h.logged("create: no template named 'RowTemplat'"));
}

TEST(OrthoCamera, SizesItsCameraOneUnitPerPixel) {
  Layout l{Screen{.width = 1024, .height = 600}};
  Object& o = l.h.world().create_object("PixelCamera");
  auto& cam = o.add<UiCamera>();
  o.add<OrthoCamera>();
  l.h.step();
  // The size is half the height of the view, so 600 pixels give 300.
  EXPECT_FLOAT_EQ(cam.orthographic_size, 300);
}

}  // namespace

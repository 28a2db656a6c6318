/*
 * Checks the single widgets: labels, sprites looked up by name in the atlas, knobs, draggable
 * widgets, progress bars and sliders. Touches are queued in pixels or layout units and handled at
 * the next step, after which the tests read the widget's value and what a recorder heard. For the
 * knob and the slider, a value changed by touch is sent to the receiver while one set from code is
 * not, so the tests count messages as well as values.
 */
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "tests/engine/ui/ui_fixture.h"

using engine::Object;
using namespace engine::ui;
using uitest::Layout;
using uitest::Recorder;

namespace {

TEST(Label, ShowsItsTextInItsColour) {
  Layout l;
  Label& label = l.make("ScoreCount", {0, 300}).add<Label>(LabelDesc{.text = "0000000", .font_size = 40});
  EXPECT_EQ(label.text(), "0000000");
  label.set_text("0012345");
  // The four numbers are on a scale of 0 to 255, alpha too: an alpha of 2 is almost invisible, not
  // fully opaque.
  label.set_colour(rgba32(255, 255, 255, 2));
  EXPECT_EQ(label.text(), "0012345");
  EXPECT_FLOAT_EQ(label.colour().r, 1.0f);
  EXPECT_FLOAT_EQ(label.colour().a, 2.0f / 255.0f);
  label.set_colour({0.8f, 0.8f, 0, 1});
  EXPECT_EQ(label.colour(), Colour(0.8f, 0.8f, 0, 1));
  EXPECT_EQ(label.font_size(), 40);
  EXPECT_EQ(label.align(), Align::Centre);
}

TEST(Sprite, NamesResolveThroughTheAtlasAndAnUnknownOneWarnsOnce) {
  Layout l;
  l.ui().atlas().add("Rank3", {.texture = "ranks", .uv = {0.25f, 0, 0.5f, 1}, .pixels = {64, 64}});
  Sprite& badge = l.make("RankSprite", {0, 0}).add<Sprite>(SpriteDesc{.sprite = "Rank3"});
  Sprite& a = l.make("a", {0, 0}).add<Sprite>(SpriteDesc{.sprite = "Rank12"});
  Sprite& b = l.make("b", {0, 0}).add<Sprite>(SpriteDesc{.sprite = "Rank12"});
  Sprite& blank = l.make("blank", {0, 0}).add<Sprite>();
  // Two widgets share the unknown name over three frames, so a warning given per widget or per
  // frame would show up in the count.
  l.h.step(3);
  ASSERT_NE(badge.frame(), nullptr);
  EXPECT_EQ(badge.frame()->texture, "ranks");
  EXPECT_FALSE(badge.frame()->placeholder);
  EXPECT_TRUE(a.frame()->placeholder);
  EXPECT_TRUE(b.frame()->placeholder);
  EXPECT_EQ(blank.frame(), nullptr);  // no name: nothing to draw, nothing to warn about
  EXPECT_EQ(l.h.log_count("no sprite named 'Rank12'"), 1u);
  // Counting without the name catches warnings about any sprite, so the blank one and the known
  // one are covered as well.
  EXPECT_EQ(l.h.log_count("no sprite named"), 1u);

  // Content that fills the atlas later is picked up; a name changed back and forth is re-resolved.
  l.ui().atlas().add("Rank12", {.texture = "ranks"});
  l.h.step();
  EXPECT_FALSE(a.frame()->placeholder);
  badge.set_sprite("Rank12");
  // No step lies between the change of name and this check: the new frame must be there at once.
  EXPECT_EQ(badge.frame(), a.frame());
  badge.set_sprite("Rank3");
  EXPECT_EQ(badge.frame()->uv.x, 0.25f);
}

struct KnobTest : ::testing::Test {
  Layout l;
  Object& menu = l.h.world().create_object("menu");
  Recorder& rec = menu.add<Recorder>(std::vector<std::string>{}, std::vector<std::string>{"OnVolumeChanged"});
  Object& obj = l.make("VolumeKnob", {-400, -300});
  Object& face = l.h.world().create_object("Face", &obj);
  Knob& knob = obj.add<Knob>(KnobDesc{.min_angle = 0, .max_angle = 300, .angle_offset = 150,
                                      .target_rotate = &face, .on_change = {&menu, "OnVolumeChanged"}});

  // Drags the knob by whole pixels on the screen, one move a frame.
  void drag_pixels(std::initializer_list<float> dys) {
    glm::vec2 p = l.px({-400, -300});
    l.h.touch_begin(0, p);
    l.h.step();
    for (float dy : dys) {
      p.y += dy;
      l.h.touch_move(0, p);
      l.h.step();
    }
    l.up(0);
    l.h.step();
  }
};

TEST_F(KnobTest, DraggedAHundredPixelsUpFromZeroItIsFullAndTellsTheReceiver) {
  knob.set_value(0);
  EXPECT_TRUE(rec.values.empty());  // a value set from code is not sent
  drag_pixels({25, 25, 25, 25});
  EXPECT_FLOAT_EQ(knob.value(), 1.0f);
  // A drag of 100 pixels covers the full range, so 25 pixels add 0.25.
  EXPECT_EQ(rec.values, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  // The angle runs against the value: full is the maximum of 300 with its sign turned.
  EXPECT_FLOAT_EQ(knob.angle(), -300.0f);
  glm::vec3 e = face.transform().local_euler();
  EXPECT_NEAR(e.z, 210.0f, 1e-3f);  // -300 + 150, as 0..360

  // Past the end it stays full, and back down by 62.1 pixels it reads 0.379.
  rec.values.clear();
  // The 40 pixels past the end are not saved up, so the way back starts from 1 at once: 1 - 0.621
  // = 0.379.
  drag_pixels({40, -62.1f});
  EXPECT_NEAR(knob.value(), 0.379f, 1e-4f);
  // The move past the end still sent a message, although the value stayed at 1.
  EXPECT_FLOAT_EQ(rec.values[0], 1.0f);
}

TEST(Drag, ADraggableWidgetSendsTheDistanceInPixels) {
  // On this screen a layout unit is two pixels wide, so a distance sent in layout units would read
  // 15 here instead of 30.
  Layout l{engine::Screen{.width = 2048, .height = 768}};
  Object& o = l.make("Knob", {0, 0});
  auto& rec = o.add<Recorder>(std::vector<std::string>{});
  o.add<Widget>(WidgetDesc{.size = {100, 100}, .draggable = true});
  glm::vec2 p = l.px({0, 0});
  l.h.touch_begin(0, p);
  l.h.step();
  l.h.step();  // resting: nothing
  l.h.touch_move(0, p + glm::vec2(30, 12));
  l.h.step();
  l.h.touch_move(0, p + glm::vec2(500, 12));  // off the widget: the drag goes on
  l.h.step();
  l.up(0);
  l.h.step();
  l.h.touch_begin(1, l.px({300, 0}));  // begun elsewhere: no drag
  l.h.step();
  l.h.touch_move(1, l.px({0, 0}));
  l.h.step();
  ASSERT_EQ(rec.drags.size(), 2u);
  EXPECT_EQ(rec.drags[0], glm::vec3(30, 12, 0));
  // What is sent is the distance since the move before, 500 - 30, not since the touch began.
  EXPECT_EQ(rec.drags[1], glm::vec3(470, 0, 0));
}

TEST(ProgressBar, ValueIsClampedAndFillsAlongItsDirection) {
  Layout l;
  auto& bar = l.make("HealthSlider", {0, 0}).add<ProgressBar>(ProgressBarDesc{.size = {200, 20}, .value = 0.5f});
  // NaN needs a case of its own because comparisons with it are false, so a plain clamp may let it
  // through.
  const std::pair<float, float> values[] = {{0.34f, 0.34f}, {-1, 0}, {7, 1}, {std::nanf(""), 0}};
  for (auto [in, want] : values) {
    bar.set_value(in);
    EXPECT_FLOAT_EQ(bar.value(), want);
  }
  bar.set_value(0.25f);
  // The bar is 200 wide around its centre, so a quarter fills from -100 to -50. From top to
  // bottom, a quarter of the height of 20 is the strip from 10 down to 5.
  EXPECT_FLOAT_EQ(bar.fill_rect().min.x, -100);
  EXPECT_FLOAT_EQ(bar.fill_rect().max.x, -50);
  bar.set_direction(FillDirection::TopToBottom);
  EXPECT_FLOAT_EQ(bar.fill_rect().min.y, 5);
  EXPECT_FLOAT_EQ(bar.fill_rect().max.y, 10);
}

TEST(Slider, ATouchSetsTheValueAlongItAndTellsTheReceiver) {
  Layout l;
  Object& o = l.make("Slider", {100, 0});
  auto& rec = o.add<Recorder>(std::vector<std::string>{}, std::vector<std::string>{"OnChanged"});
  auto& slider = o.add<Slider>(SliderDesc{.size = {200, 40}, .on_change = {&o, "OnChanged"}});
  l.down(0, {50, 0});
  l.h.step();
  // The slider spans x 0 to 200, so a touch at 50 is a quarter of the way.
  EXPECT_NEAR(slider.value(), 0.25f, 1e-3f);
  // This is well past the right end: the finger keeps its hold on the slider, and the value stops
  // at 1.
  l.move(0, {400, 0});
  l.h.step();
  EXPECT_FLOAT_EQ(slider.value(), 1.0f);
  l.up(0);
  l.h.step();
  slider.set_value(0.5f);
  l.h.step();
  // Two messages, for the touch and the move: neither the lift nor the value set from code adds
  // one.
  ASSERT_EQ(rec.values.size(), 2u);
  EXPECT_FLOAT_EQ(rec.values[1], 1.0f);
}

}  // namespace

/*
 * Runs position and rotation tweens through simulated time and checks where the object is, whether
 * the tween still plays and when its finish handler is called. A tween waits until it is played,
 * moves on frame by frame and sends one message on reaching either end. Its progress survives a
 * change of direction and a spell of being hidden. The easing curves are also checked on their
 * own.
 */
#include "engine/ui/tween.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"

using engine::Object;
using namespace engine::ui;
using uitest::Layout;
using uitest::Recorder;

namespace {

struct TweenTest : ::testing::Test {
  Layout l;
  Object& screen = l.h.world().create_object("HighScores");
  Recorder& rec = screen.add<Recorder>(std::vector<std::string>{"OnKeyboardOpen"});
  Object& keyboard = l.make("Keyboard", {0, -800});
  TweenPosition& pos = keyboard.add<TweenPosition>(TweenDesc{
      .from = {0, -800, 0}, .to = {0, -200, 0}, .duration = 1, .on_finished = {&screen, "OnKeyboardOpen"}});
};

TEST_F(TweenTest, PlayedForwardThenInReverseItCallsItsHandlerAtEachEnd) {
  l.h.step_seconds(2);
  EXPECT_TRUE(rec.heard.empty());  // nothing moves until played
  pos.play_forward();
  l.h.step_seconds(0.5f);
  // Half of the one second has passed, so y is midway between -800 and -200. The tolerance of 1
  // leaves room for how the time divides into frames.
  EXPECT_NEAR(keyboard.transform().local_position().y, -500, 1);
  EXPECT_TRUE(rec.heard.empty());
  // This brings the total to 1.05 seconds, just past the end, where the position must be exact
  // rather than near.
  l.h.step_seconds(0.55f);
  EXPECT_EQ(rec.count("OnKeyboardOpen"), 1u);
  EXPECT_FALSE(pos.playing());
  EXPECT_EQ(keyboard.transform().local_position(), glm::vec3(0, -200, 0));
  l.h.step_seconds(1);
  EXPECT_EQ(rec.count("OnKeyboardOpen"), 1u);  // once per play

  pos.play_reverse();
  l.h.step_seconds(0.95f);
  EXPECT_EQ(rec.count("OnKeyboardOpen"), 1u);
  l.h.step_seconds(0.1f);
  EXPECT_EQ(rec.count("OnKeyboardOpen"), 2u);
  EXPECT_EQ(keyboard.transform().local_position(), glm::vec3(0, -800, 0));
}

TEST_F(TweenTest, ReversingHalfWayGoesBackFromWhereItIs) {
  pos.play_forward();
  l.h.step_seconds(0.25f);
  pos.play_reverse();
  // After 0.25 seconds forward, 0.2 back is not yet the start, but 0.3 is. A reverse that began
  // from the far end would need a whole second.
  l.h.step_seconds(0.2f);
  EXPECT_TRUE(rec.heard.empty());
  l.h.step_seconds(0.1f);
  EXPECT_EQ(rec.count("OnKeyboardOpen"), 1u);
  EXPECT_EQ(keyboard.transform().local_position().y, -800);
}

TEST_F(TweenTest, OnlyATweenThatIgnoresTheTimeScaleRunsWhilePaused) {
  Object& panel = l.make("PausePanel", {0, 0});
  auto& panel_tween = panel.add<TweenPosition>(TweenDesc{.from = {0, 500, 0}, .to = {0, 0, 0}, .duration = 0.5f,
                                                         .ignore_time_scale = true});
  // With the scale at zero, game time stands still while frames go on. One second is twice what
  // the panel needs, and the other tween counts as playing without moving.
  l.h.world().clock().set_time_scale(0);
  panel_tween.play_forward();
  pos.play_forward();
  l.h.step_seconds(1);
  EXPECT_FALSE(panel_tween.playing());
  EXPECT_EQ(panel.transform().local_position(), glm::vec3(0, 0, 0));
  EXPECT_TRUE(pos.playing());
  EXPECT_EQ(keyboard.transform().local_position().y, -800);
}

TEST_F(TweenTest, RotationTweensTurnThroughTheirEulerAnglesAndPauseWhileHidden) {
  Object& frame = l.make("ParentFrame", {0, 0});
  auto& rot = frame.add<TweenRotation>(TweenDesc{.from = {0, 0, 90}, .to = {0, 0, 0}, .duration = 1});
  // This puts the starting angle on the object at once, with no frame in between.
  rot.reset_to_beginning();
  EXPECT_NEAR(frame.transform().local_euler().z, 90, 1e-3);
  rot.play_forward();
  l.h.step_seconds(0.5f);
  EXPECT_NEAR(frame.transform().local_euler().z, 45, 1);
  frame.set_active(false);
  // Two seconds hidden is far more than the half second left, so the tween would have finished if
  // it had kept running. The 0.6 seconds after it is shown again then complete it.
  l.h.step_seconds(2);
  EXPECT_TRUE(rot.playing());
  frame.set_active(true);
  l.h.step_seconds(0.6f);
  EXPECT_FALSE(rot.playing());
  EXPECT_NEAR(frame.transform().local_euler().z, 0, 1e-3);
}

TEST(Ease, EveryCurveRunsFromZeroToOne) {
  for (Ease e : {Ease::Linear, Ease::EaseIn, Ease::EaseOut, Ease::EaseInOut}) {
    EXPECT_NEAR(ease(e, 0), 0, 1e-6);
    EXPECT_NEAR(ease(e, 1), 1, 1e-6);
    // Rising between 0.3 and 0.7 rules out a curve that merely has the right ends.
    EXPECT_LT(ease(e, 0.3f), ease(e, 0.7f));
  }
  EXPECT_LT(ease(Ease::EaseIn, 0.5f), 0.5f);
  EXPECT_GT(ease(Ease::EaseOut, 0.5f), 0.5f);
}

}  // namespace

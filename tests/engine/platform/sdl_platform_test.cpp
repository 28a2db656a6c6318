// The SDL platform's input paths, through SDL's own event queue in the offscreen driver. Events
// pushed with SDL_PushEvent make no mouse copies, so the touch and mouse paths are tested apart.
#include <gtest/gtest.h>

#include "engine/core/behaviour.h"
#include "engine/core/world.h"
#include "game/battle/submarine.h"
#include "game/shell/secured_store.h"
#include "tests/support/offscreen.h"

using engine::Key;
using engine::SdlPlatform;
using engine::TouchPhase;
using engine::testing::Offscreen;

namespace {

#define REQUIRE_WINDOW(o) \
  if (!(o).unavailable().empty()) GTEST_SKIP() << "no offscreen window: " << (o).unavailable()

using Finger = SdlPlatform::FingerEvent;
using Pad = SdlPlatform::PadButton;
using Axis = SdlPlatform::PadAxis;

TEST(SdlPlatform, FingersBecomeTouchesInPixelsFromTheBottomLeft) {
  Offscreen o;
  REQUIRE_WINDOW(o);
  const engine::Input& in = o.world().input();
  EXPECT_EQ(o.world().screen().width, 1024);
  EXPECT_EQ(o.world().screen().height, 768);
  EXPECT_EQ(o.world().screen().platform, engine::RuntimePlatform::Desktop);

  o.platform().push_finger(Finger::Down, 77, 0.25f, 0.25f);
  o.platform().push_finger(Finger::Down, 78, 1.5f, -0.2f);  // SDL does not clamp; we do
  o.step();
  ASSERT_EQ(in.touch_count(), 2);
  EXPECT_EQ(in.touch(0).finger_id, 0);
  EXPECT_EQ(in.touch(0).position, glm::vec2(256, 576));
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
  EXPECT_EQ(in.touch(1).finger_id, 1);
  EXPECT_EQ(in.touch(1).position, glm::vec2(1024, 768));

  o.platform().push_finger(Finger::Motion, 77, 0.5f, 0.5f);
  o.platform().push_finger(Finger::Up, 78, 1, 0);
  o.step();
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.touch(0).delta_position, glm::vec2(256, -192));
  EXPECT_EQ(in.touch(1).phase, TouchPhase::Ended);
  o.step();
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);

  // A new finger takes the lowest free id.
  o.platform().push_finger(Finger::Down, 90, 0.1f, 0.1f);
  o.step();
  ASSERT_EQ(in.touch_count(), 2);
  EXPECT_EQ(in.touch(1).finger_id, 1);
}

TEST(SdlPlatform, AQuickTapStillShowsItsBeganPhase) {
  Offscreen o;
  REQUIRE_WINDOW(o);
  const engine::Input& in = o.world().input();
  o.platform().push_finger(Finger::Down, 5, 0.5f, 0.9f);
  o.platform().push_finger(Finger::Up, 5, 0.5f, 0.9f);
  o.platform().push_finger(Finger::Down, 6, 0.2f, 0.9f);  // a second finger in the same frame
  o.step();
  ASSERT_EQ(in.touch_count(), 2);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
  EXPECT_EQ(in.touch(1).phase, TouchPhase::Began);
  EXPECT_NE(in.touch(0).finger_id, in.touch(1).finger_id);
  o.platform().push_finger(Finger::Up, 6, 0.2f, 0.9f);
  o.step();
  ASSERT_EQ(in.touch_count(), 2);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(in.touch(1).phase, TouchPhase::Ended);
  o.step();
  EXPECT_EQ(in.touch_count(), 0);
}

TEST(SdlPlatform, TouchesAndKeysQueuedByTheGameArriveAfterTheWindowsOwn) {
  Offscreen o;
  REQUIRE_WINDOW(o);
  engine::Input& in = o.world().input();
  o.platform().push_finger(Finger::Down, 3, 0.5f, 0.5f);
  in.queue_touch_begin(9000, {100, 200});
  in.queue_key(Key::Enter, true);
  o.step();
  ASSERT_EQ(in.touch_count(), 2);
  EXPECT_EQ(in.touch(0).finger_id, 0);
  EXPECT_EQ(in.touch(1).finger_id, 9000);
  EXPECT_EQ(in.touch(1).position, glm::vec2(100, 200));
  EXPECT_TRUE(in.key_down(Key::Enter));
}

TEST(SdlPlatform, TheLeftMouseButtonIsOneTouchAndTouchCopiesAreIgnored) {
  Offscreen o;
  REQUIRE_WINDOW(o);
  const engine::Input& in = o.world().input();
  o.platform().push_mouse_button(true, 100, 200, /*from_touch=*/true);
  o.step();
  EXPECT_EQ(in.touch_count(), 0);

  o.platform().push_mouse_button(true, 100, 200);
  o.step();
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touch(0).position, glm::vec2(100, 568));
  o.platform().push_mouse_motion(150, 200, true);
  o.platform().push_mouse_motion(900, 10, true, /*from_touch=*/true);
  o.step();
  EXPECT_EQ(in.touch(0).position, glm::vec2(150, 568));
  o.platform().push_mouse_button(false, 150, 200);
  o.step();
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
  o.platform().push_mouse_motion(300, 300, false);  // moving without the button is no touch
  o.step();
  EXPECT_EQ(in.touch_count(), 0);
}

TEST(SdlPlatform, KeysAndAControllerShareTheGameKeys) {
  Offscreen o;
  REQUIRE_WINDOW(o);
  const engine::Input& in = o.world().input();
  o.platform().push_key(true, Key::Left);
  o.platform().push_key(true, Key::Z);
  o.step();
  EXPECT_TRUE(in.key_down(Key::Left));
  EXPECT_TRUE(in.key(Key::Z));
  o.step();
  EXPECT_FALSE(in.key_down(Key::Left));
  EXPECT_TRUE(in.key(Key::Left));
  o.platform().push_key(false, Key::Left);
  o.step();
  EXPECT_TRUE(in.key_up(Key::Left));
  EXPECT_FALSE(in.key(Key::Left));

  if (!o.platform().attach_virtual_controller()) GTEST_SKIP() << "SDL cannot make a virtual joystick";
  o.step(2);
  ASSERT_EQ(o.platform().controller_count(), 1);
  o.platform().set_virtual_button(Pad::A, true);
  o.platform().set_virtual_button(Pad::DpadRight, true);
  o.step(2);
  EXPECT_TRUE(in.key(Key::Space));
  EXPECT_TRUE(in.key(Key::Right));
  // The keyboard's space and the controller's A hold the same key: letting one go keeps it held.
  o.platform().push_key(true, Key::Space);
  o.step();
  o.platform().set_virtual_button(Pad::A, false);
  o.step(2);
  EXPECT_TRUE(in.key(Key::Space));
  o.platform().push_key(false, Key::Space);
  o.step();
  EXPECT_FALSE(in.key(Key::Space));

  o.platform().set_virtual_axis(Axis::LeftX, -1.0f);
  o.step(2);
  EXPECT_TRUE(in.key(Key::Left));
  o.platform().set_virtual_axis(Axis::LeftX, 0.0f);
  o.step(2);
  EXPECT_FALSE(in.key(Key::Left));
}

// Touches and keys that game code queues (the attract mode's autopilot) arrive at the next poll,
// after the window's own events of that frame, and are gone from the queue after it.
TEST(SdlPlatform, InputQueuedByTheGameArrivesAfterTheWindowsOwn) {
  Offscreen o;
  REQUIRE_WINDOW(o);
  engine::Input& in = o.world().input();
  o.platform().push_finger(Finger::Down, 11, 0.5f, 0.5f);
  in.queue_touch_begin(9000, {100, 200});
  in.queue_key(Key::Space, true);
  o.step();
  ASSERT_EQ(in.touch_count(), 2);
  EXPECT_EQ(in.touch(0).finger_id, 0);
  EXPECT_EQ(in.touch(1).finger_id, 9000);
  EXPECT_EQ(in.touch(1).position, glm::vec2(100, 200));
  EXPECT_EQ(in.touch(1).phase, TouchPhase::Began);
  EXPECT_TRUE(in.key_down(Key::Space));

  // The next frame begins before the queued end is applied, so the end is seen for one frame.
  in.queue_touch_end(9000);
  o.step();
  ASSERT_EQ(in.touch_count(), 2);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(in.touch(1).phase, TouchPhase::Ended);
  EXPECT_FALSE(in.key_down(Key::Space));
  EXPECT_TRUE(in.key(Key::Space));
  o.step();
  EXPECT_EQ(in.touch_count(), 1);
}

// The road the attract mode's touches take in a window: a touch queued by game code on the sea
// launches a torpedo from the player's submarine.
TEST(SdlPlatform, ATouchQueuedByTheGameFiresATorpedoInABattle) {
  Offscreen o;
  REQUIRE_WINDOW(o);
  Vaultrix::SetSecretKey("TestSecret0123456789a");
  o.world().load_scene("gamescene");
  o.step(2);
  ASSERT_EQ(Sub::TorpedosInPlay, 0);
  o.world().input().queue_touch_begin(9000, {512, 200});
  o.step(2);
  EXPECT_EQ(Sub::TorpedosInPlay, 1);
  EXPECT_NE(o.world().find("Tigerfish"), nullptr);
}

// A battle in a window pauses from the keyboard and from a controller's Start, and resumes.
TEST(SdlPlatform, PAndAControllersStartPauseABattle) {
  Offscreen o;
  REQUIRE_WINDOW(o);
  Vaultrix::SetSecretKey("TestSecret0123456789a");
  o.world().load_scene("gamescene");
  o.step(2);
  const engine::Clock& clock = o.world().clock();
  o.platform().push_key(true, Key::P);
  o.step();
  EXPECT_EQ(clock.time_scale(), 0);
  o.platform().push_key(false, Key::P);
  o.platform().push_key(true, Key::P);
  o.step();
  EXPECT_EQ(clock.time_scale(), 1);

  if (!o.platform().attach_virtual_controller()) GTEST_SKIP() << "SDL cannot make a virtual joystick";
  o.step(2);
  o.platform().set_virtual_button(Pad::Start, true);
  o.step(2);
  EXPECT_EQ(clock.time_scale(), 0);
  o.platform().set_virtual_button(Pad::Start, false);
  o.step(2);
  o.platform().set_virtual_button(Pad::Start, true);
  o.step(2);
  EXPECT_EQ(clock.time_scale(), 1);
}

class FocusProbe final : public engine::Behaviour {
 public:
  FocusProbe() {
    receive("OnApplicationFocus", [this](bool f) { heard.push_back(f); });
  }
  std::vector<bool> heard;
};

TEST(SdlPlatform, LosingFocusTellsTheSceneAndLetsGoOfKeys) {
  Offscreen o;
  REQUIRE_WINDOW(o);
  engine::Object& root = o.world().create_object("Game");
  auto& probe = o.world().create_object("Pause", &root).add<FocusProbe>();
  o.platform().push_key(true, Key::Right);
  o.platform().push_finger(Finger::Down, 3, 0.5f, 0.5f);
  o.step();
  o.platform().push_focus(false);
  o.step();
  EXPECT_EQ(probe.heard, std::vector<bool>{false});
  EXPECT_FALSE(o.world().input().key(Key::Right));
  ASSERT_EQ(o.world().input().touch_count(), 1);
  EXPECT_EQ(o.world().input().touch(0).phase, TouchPhase::Canceled);
  o.platform().push_focus(true);
  o.step();
  EXPECT_EQ(probe.heard, (std::vector<bool>{false, true}));
}

TEST(SdlPlatform, F11AndAltEnterSwitchFullScreenAndTheChoiceIsStored) {
  Offscreen o;
  REQUIRE_WINDOW(o);
  engine::World& w = o.world();
  o.platform().push_fullscreen_key(false);
  o.step();
  EXPECT_TRUE(o.platform().fullscreen());
  EXPECT_TRUE(w.screen().fullscreen);
  EXPECT_EQ(w.settings().get_int("Fullscreen", -1), 1);
  o.platform().push_fullscreen_key(true);
  o.step();
  EXPECT_FALSE(o.platform().fullscreen());
  EXPECT_EQ(w.settings().get_int("Fullscreen", -1), 0);
  // That Enter switched the screen; it is no Enter for the game (which would pause a battle).
  EXPECT_FALSE(w.input().key(Key::Enter));
  EXPECT_FALSE(w.input().key_down(Key::Enter));
  // The game's own wish (its settings page) is followed at the next frame.
  w.screen().fullscreen = true;
  o.step();
  EXPECT_TRUE(o.platform().fullscreen());
}

TEST(SdlPlatform, TheWindowsSizeAndPlaceAreRemembered) {
  Offscreen o;
  REQUIRE_WINDOW(o);
  o.platform().place_window(40, 30, 800, 600);
  o.step(2);
  const engine::Settings& s = o.world().settings();
  EXPECT_EQ(s.get_int("WindowWidth", 0), 800);
  EXPECT_EQ(s.get_int("WindowHeight", 0), 600);
  EXPECT_EQ(s.get_int("WindowX", -1), 40);
  EXPECT_EQ(s.get_int("WindowY", -1), 30);
}

}  // namespace

namespace {

// The headless platform's focus change reaches the game as a window's does, so a monkey run
// without a window meets the same pause and the same lost touches.
TEST(HeadlessPlatform, LosingFocusTellsTheSceneAndLetsGoOfKeysAsAWindowDoes) {
  engine::testing::Harness h;
  engine::Object& root = h.world().create_object("Game");
  auto& probe = h.world().create_object("Pause", &root).add<FocusProbe>();
  h.platform().key_down(Key::Right);
  h.platform().touch_begin(3, {200, 300});
  h.step();
  h.platform().focus(false);
  h.step();
  EXPECT_EQ(probe.heard, std::vector<bool>{false});
  EXPECT_FALSE(h.world().input().key(Key::Right));
  EXPECT_TRUE(h.world().input().key_up(Key::Right));
  ASSERT_EQ(h.world().input().touch_count(), 1);
  EXPECT_EQ(h.world().input().touch(0).phase, TouchPhase::Canceled);
  h.platform().focus(true);
  h.step();
  EXPECT_EQ(probe.heard, (std::vector<bool>{false, true}));
  EXPECT_EQ(h.world().input().touch_count(), 0);
}

}  // namespace

/*
 * Plays scripted touches on a button and reads back, through a recorder on a separate object,
 * which messages were sent and in what order. Touches are queued and delivered at the next step,
 * so where a test steps decides what falls into one frame. The tests follow a press from its start
 * to its release, including one broken off by sliding away, cancelling, disabling or hiding, and
 * then look at overlapping buttons, several fingers and handlers that cannot be reached.
 */
#include "engine/ui/button.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"

using engine::Object;
using engine::TouchPhase;
using namespace engine::ui;
using uitest::Layout;
using uitest::Recorder;

namespace {

// Members are initialised in the order they are declared, and later ones use earlier ones: the
// world inside the layout comes first, then the menu, then the button that names the menu as its
// target. Keep that order when adding members.
struct ButtonTest : ::testing::Test {
  Layout l;
  Object& menu = l.h.world().create_object("menu");
  Recorder& rec = menu.add<Recorder>(std::vector<std::string>{"OnPlayPressed", "OnDown", "OnUp"});
  Object& obj = l.make("ButtonPlay", {100, -50});
  Button& button = obj.add<Button>(ButtonDesc{.size = {200, 80},
                                              .sprite = "ButtonPlay",
                                              .hover_sprite = "ButtonPlayHover",
                                              .pressed_sprite = "ButtonPlayDown",
                                              .disabled_sprite = "ButtonPlayOff",
                                              .on_click = {&menu, "OnPlayPressed"},
                                              .on_down = {&menu, "OnDown"},
                                              .on_up = {&menu, "OnUp"}});
};

// One touch script per case, in layout units; the button spans x 0..200, y -90..-10.
struct Script {
  const char* name;
  bool interactable;
  std::vector<glm::vec2> path;  // first point: where the finger goes down; then moves, one a frame
  enum End { Lift, Cancel, LiftSameFrame } end;
  int clicks;
  int downs;
};

TEST_F(ButtonTest, APressNeedsTheTouchToBeginAndEndOnAnEnabledButton) {
  // The edge point lies one unit inside the corner at (200, -10), and the outside point 100 units
  // past the right side.
  const glm::vec2 in{100, -50}, edge{199, -11}, out{300, -50};
  const Script scripts[] = {
      {"begin and end inside", true, {in}, Script::Lift, 1, 1},
      {"begin inside, slide to its edge", true, {in, edge}, Script::Lift, 1, 1},
      {"begin inside, end outside", true, {in, out}, Script::Lift, 0, 1},
      {"slide out and back in", true, {in, out, in}, Script::Lift, 1, 1},
      {"begin outside, end inside", true, {out, in}, Script::Lift, 0, 0},
      {"cancelled inside", true, {in}, Script::Cancel, 0, 1},
      {"tap within one frame", true, {in}, Script::LiftSameFrame, 1, 1},
      {"disabled", false, {in}, Script::Lift, 0, 0},
      {"disabled, tap within one frame", false, {in}, Script::LiftSameFrame, 0, 0},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.name);
    // The scripts share one button and one recorder, so messages from the script before must be
    // dropped or the counts would add up.
    rec.heard.clear();
    button.set_interactable(s.interactable);
    l.down(0, s.path[0]);
    // Without this step the touch begins and ends in the same frame, and the button must still
    // report both the press and the click.
    if (s.end != Script::LiftSameFrame) l.h.step();
    for (std::size_t i = 1; i < s.path.size(); ++i) {
      l.move(0, s.path[i]);
      l.h.step();
    }
    if (s.end == Script::Cancel) l.h.platform().touch_cancel(0);
    else l.up(0);
    l.h.step();
    EXPECT_EQ(rec.count("OnPlayPressed"), static_cast<std::size_t>(s.clicks));
    EXPECT_EQ(rec.count("OnDown"), static_cast<std::size_t>(s.downs));
    EXPECT_EQ(rec.count("OnUp"), static_cast<std::size_t>(s.downs));  // every down is let go
    // The button has to be free one frame after the release; its state in the release frame itself
    // is not checked.
    l.h.step();
    EXPECT_FALSE(button.held());
  }
}

TEST_F(ButtonTest, ShowsItsPicturesAndLeavesTheTouchToTheGame) {
  EXPECT_EQ(button.shown_sprite_name(), "ButtonPlay");
  l.down(0, {100, -50});
  l.h.step();
  EXPECT_TRUE(button.pressed());
  EXPECT_EQ(button.shown_sprite_name(), "ButtonPlayDown");
  // The game reads the same touch the button took.
  ASSERT_EQ(l.h.world().input().touch_count(), 1);
  EXPECT_EQ(l.h.world().input().touch(0).phase, TouchPhase::Began);
  // Sliding off ends the pressed look although the finger is still down, and the normal picture
  // returns.
  l.move(0, {300, -50});
  l.h.step();
  EXPECT_FALSE(button.pressed());
  EXPECT_EQ(button.shown_sprite_name(), "ButtonPlay");
  l.up(0);
  l.h.step();
  // A finger that began elsewhere and rests on the button only hovers.
  l.down(1, {-300, 0});
  l.h.step();
  l.move(1, {50, -50});
  l.h.step();
  EXPECT_EQ(button.shown_sprite_name(), "ButtonPlayHover");
  button.set_interactable(false);
  l.h.step();
  EXPECT_EQ(button.shown_sprite_name(), "ButtonPlayOff");
}

TEST_F(ButtonTest, DisabledOrHiddenWhileHeldLetsGoWithoutAClick) {
  l.down(0, {100, -50});
  l.h.step();
  button.set_interactable(false);
  l.h.step();
  EXPECT_EQ(rec.heard, (std::vector<std::string>{"OnDown", "OnUp"}));
  // The button is enabled again before the finger lifts. The press already ended when it was
  // disabled, so this lift must not turn into a click.
  button.set_interactable(true);
  l.up(0);
  l.h.step();
  EXPECT_EQ(rec.count("OnPlayPressed"), 0u);

  rec.heard.clear();
  l.down(0, {100, -50});
  l.h.step();
  obj.set_active(false);
  // The lift arrives in the same frame as the hiding. The full list checked below has no click in
  // it, but the OnUp that pairs with OnDown still comes.
  l.up(0);
  l.h.step();
  EXPECT_EQ(rec.heard, (std::vector<std::string>{"OnDown", "OnUp"}));
  // Hidden, it takes no new touches either.
  l.down(0, {100, -50});
  l.up(0);
  l.h.step();
  // The one press counted is the one from before the button was hidden.
  EXPECT_EQ(rec.count("OnDown"), 1u);
}

TEST_F(ButtonTest, TheTopmostEnabledButtonTakesTheTouchAndADisabledOneLetsItThrough) {
  Object& over = l.make("Over", {100, -50});
  // Its click is wired to OnDown, which the lower button sends when pressed. If the lower button
  // took the tap too, the list would hold more than one entry.
  Button& top = over.add<Button>(ButtonDesc{.size = {50, 50}, .depth = 5, .on_click = {&menu, "OnDown"}});
  l.down(0, {100, -50});
  l.up(0);
  l.h.step();
  EXPECT_EQ(rec.heard, (std::vector<std::string>{"OnDown"}));  // only the top one's click
  rec.heard.clear();
  top.set_interactable(false);
  l.down(0, {100, -50});
  l.up(0);
  l.h.step();
  EXPECT_EQ(rec.count("OnPlayPressed"), 1u);
}

TEST_F(ButtonTest, TwoFingersHoldTwoButtonsApart) {
  Object& right = l.make("Right", {-300, 0});
  auto& rrec = right.add<Recorder>(std::vector<std::string>{"OnRightPressed", "OnRightReleased"});
  right.add<Button>(ButtonDesc{.on_down = {&right, "OnRightPressed"}, .on_up = {&right, "OnRightReleased"}});
  l.down(0, {100, -50});
  l.down(1, {-300, 0});
  // Resting for three frames must send the down message once, not once a frame.
  l.h.step(3);
  EXPECT_TRUE(button.held());
  l.up(1);
  l.h.step();
  // Lifting finger 1 must leave the button held by finger 0 alone.
  EXPECT_TRUE(button.held());
  EXPECT_EQ(rrec.heard, (std::vector<std::string>{"OnRightPressed", "OnRightReleased"}));
  EXPECT_EQ(rec.heard, (std::vector<std::string>{"OnDown"}));
}

TEST_F(ButtonTest, AHandlerWhoseTargetIsGoneOrDoesNotListenIsNoError) {
  Object& other = l.make("Other", {-300, 200});
  Object& gone = l.h.world().create_object("gone");
  other.add<Button>(ButtonDesc{.on_click = {&gone, "OnPlayPressed"}, .on_down = {&menu, "Nobody"}});
  // The target goes away after the button was given it, so the click has nowhere to go. The down
  // handler has a living target, but one that has no receiver for that name.
  l.h.world().destroy(gone);
  l.h.step();
  l.down(0, {-300, 200});
  l.up(0);
  l.h.step();
  // The menu does listen for OnPlayPressed, so an empty list also shows that the click did not
  // reach it by mistake.
  EXPECT_TRUE(rec.heard.empty());
  EXPECT_FALSE(l.h.logged("Nobody"));
}

}  // namespace

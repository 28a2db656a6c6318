// The Retro controls through the real SDL platform in the offscreen driver: a finger held on the
// left button steers, the arrow keys steer, and a tap on the fire button or the space bar fires.
#include <gtest/gtest.h>

#include "game/battle/gen.h"
#include "game/retro/names.h"
#include "game/retro/retro_game.h"
#include "game/retro/retro_weapons.h"
#include "game/shell/secured_store.h"
#include "engine/ui/ui.h"
#include "tests/support/offscreen.h"

namespace {

using Finger = engine::SdlPlatform::FingerEvent;

TEST(RetroOnTheRealPlatform, FingersOnTheButtonsAndTheKeysSteerAndFire) {
  engine::testing::Offscreen o;
  if (!o.unavailable().empty()) GTEST_SKIP() << "no offscreen window: " << o.unavailable();
  Vaultrix::SetSecretKey("TestSecret0123456789a");
  Gen::Reset();
  Gen::GenStart();
  o.world().load_scene(retro::names::RetroGame);
  o.step(3);
  RetroGame& g = *RetroGame::instance.get();
  g.nexttime = 1e9f;
  // SDL's finger coordinates: 0..1 across the window, y down.
  auto finger_at = [&](engine::Object& button) {
    auto* uis = o.world().system<engine::ui::UiSystem>();
    glm::vec3 p = uis->touch_camera().world_to_screen(button.transform().position(), {1024, 768});
    return glm::vec2(p.x / 1024, 1 - p.y / 768);
  };

  glm::vec2 left = finger_at(*g.LeftButton);
  o.platform().push_finger(Finger::Down, 3, left.x, left.y);
  o.step(31);
  EXPECT_NEAR(g.SubPos.x, -100, 4);
  o.platform().push_finger(Finger::Up, 3, left.x, left.y);
  o.step();
  EXPECT_FALSE(g.LeftPressed);

  float x = g.SubPos.x;
  o.platform().push_key(true, engine::Key::Right);
  o.step(30);
  o.platform().push_key(false, engine::Key::Right);
  o.step();
  EXPECT_NEAR(g.SubPos.x - x, 100, 4);

  glm::vec2 fire = finger_at(g.Fire1Button->object());
  o.platform().push_finger(Finger::Down, 4, fire.x, fire.y);
  o.step();
  o.platform().push_finger(Finger::Up, 4, fire.x, fire.y);
  o.step(2);
  EXPECT_EQ(g.Torpedoes[0]->state, RetroTorpedo::torpedostate::RUNNING);
  o.platform().push_key(true, engine::Key::Space);
  o.step();
  o.platform().push_key(false, engine::Key::Space);
  o.step();
  EXPECT_EQ(g.Torpedoes[1]->state, RetroTorpedo::torpedostate::RUNNING);
  EXPECT_EQ(g.Torpedoes[2]->state, RetroTorpedo::torpedostate::ARMED);

  // What the autopilot queues takes the same road: it arrives with the next poll.
  x = g.SubPos.x;
  o.world().input().queue_key(engine::Key::Left, true);
  o.step(31);
  EXPECT_NEAR(g.SubPos.x - x, -100, 4);
}

}  // namespace

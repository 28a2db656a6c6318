// The launcher buttons through a real SDL window in the offscreen driver: fingers on them lob a
// mine and call a crate, the spent buttons darken under their shades, and the falling crate shows
// its red cross over the sea.
#include <gtest/gtest.h>

#include "engine/render/camera_component.h"
#include "game/air/health_crate.h"
#include "game/battle/game.h"
#include "game/battle/gen.h"
#include "game/battle/score.h"
#include "game/battle/submarine.h"
#include "game/shell/secured_store.h"
#include "tests/support/offscreen.h"

namespace {

using engine::testing::Offscreen;
using Finger = engine::SdlPlatform::FingerEvent;

float sum(glm::vec4 c) { return c.r + c.g + c.b; }

// A tap at the middle of a HUD button, given to SDL as a finger is: 0..1 of the window from its top.
void tap(Offscreen& o, const char* button, std::int64_t finger) {
  ScreenRect r = Sub::button_rect(o.world().find(button), o.world().find("UICamera"));
  float x = (r.x + r.width / 2) / 1024.0f, y = 1.0f - (r.y + r.height / 2) / 768.0f;
  o.platform().push_finger(Finger::Down, finger, x, y);
  o.step();
  o.platform().push_finger(Finger::Up, finger, x, y);
  o.step();
}

std::size_t live(engine::World& w, const char* name) {
  std::size_t n = 0;
  for (auto& obj : w.objects()) n += obj->name() == name && !obj->destroy_pending() ? 1 : 0;
  return n;
}

TEST(CratesLook, FingersOnTheButtonsLobAMineAndDropACrateThatShowsItsCross) {
  Offscreen o;
  if (!o.unavailable().empty()) GTEST_SKIP() << "no offscreen window: " << o.unavailable();
  Vaultrix::SetSecretKey("TestSecret0123456789a");
  Gen::Reset();
  Gen::GenStart();
  o.world().load_scene("gamescene");
  o.step(2);
  o.world().find("Game")->get<Game>()->nexthealthcrate = 0;  // no five-second wait for the first crate
  // The level banner flies through the middle of the view: out of the way of the crate.
  if (engine::Object* banner = o.world().find("Level")) o.world().destroy(*banner);
  o.step(2);
  Score::SetHealth(2);
  // The buttons' faces while ready, just below their middles (clear of the countdown).
  auto face = [](const engine::Image& img, bool left) {
    int x = left ? 64 : 960;
    return img.mean(x - 20, 40, x + 20, 56);
  };
  const engine::Image* ready = o.capture();
  ASSERT_NE(ready, nullptr);
  glm::vec4 health_ready = face(*ready, true), mine_ready = face(*ready, false);

  tap(o, "MineButton", 41);
  EXPECT_EQ(live(o.world(), "Mine"), 1u);
  tap(o, "HealthButton", 42);
  o.step(40);
  ASSERT_EQ(live(o.world(), "HealthCrate"), 1u);
  EXPECT_LT(Score::health, Score::maxhealth);

  const engine::Image* img = o.capture();
  ASSERT_NE(img, nullptr);
  EXPECT_LT(sum(face(*img, true)), sum(health_ready) - 0.3f) << "the spent repair button is shaded";
  EXPECT_LT(sum(face(*img, false)), sum(mine_ready) - 0.3f) << "the spent mine button is shaded";
  // The crate, a white box with red crosses, against the blue sea where the camera sees it.
  engine::Object* crate = o.world().find("HealthCrate");
  glm::vec3 at = engine::main_camera(o.world())->world_to_screen(crate->transform().position());
  int cx = static_cast<int>(at.x), cy = static_cast<int>(at.y);
  glm::vec4 box = img->mean(cx - 8, cy - 8, cx + 8, cy + 8);
  EXPECT_GT(box.r, box.b) << "red and white, not sea blue";
  EXPECT_GT(sum(box), 1.2f);
}

}  // namespace

// The name keyboard through a real SDL window: a finger and the left mouse button reach the 3D
// keys by the same road as a player's, and so do the keys of a physical keyboard.
#include <gtest/gtest.h>

#include "game/battle/gen.h"
#include "game/scores/high_scores.h"
#include "game/scores/names.h"
#include "game/shell/secured_store.h"
#include "tests/support/offscreen.h"

namespace {

using engine::SdlPlatform;
using engine::testing::Offscreen;

TEST(NameKeyboardWindow, AFingerTheMouseAndTheKeyboardAllType) {
  Offscreen o;
  if (!o.unavailable().empty()) GTEST_SKIP() << "no offscreen window: " << o.unavailable();
  Gen::Reset();
  Vaultrix::Forget();
  Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
  Vaultrix::SetInt("CurrentScore", 777);
  Vaultrix::Save();
  o.world().load_scene(scores::names::HighScores);
  o.step(70);  // the keyboard moves in
  HighScores& hs = *o.world().find(scores::names::HighScores)->get<HighScores>();
  ASSERT_EQ(hs.state, HighScores::State::SHOWINGKEYBOARD);

  // Window points, y down, of a key's top as the camera shows it.
  auto at = [&](const char* key) {
    glm::vec3 top = o.world().find(key)->transform().transform_point({0, 0.045f, 0});
    glm::vec3 s = hs.Camera3d->world_to_screen(top);
    return glm::vec2(s.x, static_cast<float>(o.world().screen().height) - s.y);
  };
  const glm::vec2 size(static_cast<float>(o.world().screen().width), static_cast<float>(o.world().screen().height));

  glm::vec2 s = at("Key s");
  o.platform().push_finger(SdlPlatform::FingerEvent::Down, 41, s.x / size.x, s.y / size.y);
  o.platform().push_finger(SdlPlatform::FingerEvent::Up, 41, s.x / size.x, s.y / size.y);  // a quick tap
  o.step(2);
  glm::vec2 u = at("Key u");
  o.platform().push_mouse_button(true, static_cast<int>(u.x), static_cast<int>(u.y));
  o.step();
  o.platform().push_mouse_button(false, static_cast<int>(u.x), static_cast<int>(u.y));
  o.step();
  o.platform().push_key(true, engine::Key::B);
  o.step();
  o.platform().push_key(false, engine::Key::B);
  o.step();
  EXPECT_EQ(hs.KBPlayerName->text(), "SUB");

  o.platform().push_key(true, engine::Key::Enter);
  o.step(2);
  EXPECT_EQ(HighScores::LScores[0].UserName, "SUB");
  EXPECT_EQ(HighScores::LScores[0].Score, 777);
  Vaultrix::Forget();
}

}  // namespace

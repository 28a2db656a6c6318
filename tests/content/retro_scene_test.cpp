// The Retro scene as content: its busy field draws in a handful of batches.
#include <gtest/gtest.h>

#include "engine/render/render_system.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "tests/game/retro/retro_fixture.h"

namespace {

TEST(RetroField, ABusyFieldDrawsInAFewBatches) {
  retro_test::Retro r;
  RetroGame::kills = 300;
  RetroGame::current_level = RetroGame::last_level = 11;
  for (int f = 0; f < 60 * 40; ++f) {
    Score::health = 6;
    if (f % 20 == 0) r.game().FirePressed = true;
    r.h.step();
  }
  ASSERT_GE(RetroGame::numshipsinplay, 3);
  engine::ui::DrawListBuilder builder;
  engine::ui::DrawList list;
  builder.build(*r.h.world().system<engine::ui::UiSystem>(), engine::renderer(r.h.world()), list);
  ASSERT_EQ(list.stats().views, 1);
  EXPECT_GT(list.stats().sprites, 20);
  // The field's pictures come from one atlas: its layers of sprites, the HUD's text, the trails
  // and the explosions' pictures each take a batch or two, not one a sprite.
  EXPECT_LE(list.stats().batches, 16) << list.stats().sprites << " sprites";
}

}  // namespace

namespace {

// With the Retro scene built, the menu offers it.
TEST(RetroField, TheMenusRetroButtonIsEnabled) {
  engine::testing::Harness h;
  Vaultrix::SetSecretKey("TestSecret0123456789a");
  ASSERT_TRUE(h.load("menuscene"));
  h.step();
  engine::Object* b = h.world().find("ButtonPlayRetro");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->get<engine::ui::Button>()->interactable());
}

}  // namespace

// How the two battles look, read from real frames in SDL's offscreen driver by regions: the sky
// over the sea, each mode's light, and the HUD's painted gauges and buttons where the layout puts
// them. And, headless, that the sea's swell runs on game time.
#include <gtest/gtest.h>

#include "game/air/dressing.h"
#include "engine/render/camera_component.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "game/battle/score.h"
#include "game/shell/names.h"
#include "tests/support/harness.h"
#include "tests/support/offscreen.h"

namespace {

using engine::testing::Offscreen;

float sum(glm::vec4 c) { return c.r + c.g + c.b; }

struct Frames {
  glm::vec4 sky, low_sky, sea, bar_fill, pause_button;
};

// One battle scene a second in. The sky and sea are sampled about the horizon where the main
// camera sees it, clear of the HUD and the level banner; the HUD by its layout.
bool look_at(const char* scene, Frames& out, std::string& why) {
  Offscreen o;
  if (!o.unavailable().empty()) {
    why = o.unavailable();
    return false;
  }
  o.world().load_scene(scene);
  o.step(60);
  const engine::Image* img = o.capture();
  const engine::CameraComponent* cam = engine::main_camera(o.world());
  if (img == nullptr || img->width != 1024 || img->height != 768 || cam == nullptr) {
    why = "no frame";
    return false;
  }
  int horizon = static_cast<int>(cam->world_to_screen({0, 0, 880}).y);
  out.sky = img->mean(300, 720, 720, 762);
  out.low_sky = img->mean(100, horizon + 10, 300, horizon + 40);
  out.sea = img->mean(150, horizon - 250, 400, horizon - 100);
  // The hull gauge, full at the start: layout (320, 350), 240 × 20, on a 1024 × 768 screen.
  out.bar_fill = img->mean(720, 728, 900, 740);
  // The pause button's steel disc, left of its sign, in the top right corner.
  out.pause_button = img->mean(978, 724, 987, 736);
  return true;
}

TEST(BattleLook, ClassicIsADaySkyOverDeepWaterUnderThePaintedHud) {
  Frames f;
  std::string why;
  if (!look_at("gamescene", f, why)) GTEST_SKIP() << why;
  EXPECT_GT(f.sky.b, f.sky.r + 0.1f) << "a blue sky";
  EXPECT_GT(f.low_sky.b, f.low_sky.r) << "a pale day haze, not a sunset";
  EXPECT_GT(f.sea.b, f.sea.r + 0.15f) << "blue-green water";
  EXPECT_LT(sum(f.sea), sum(f.low_sky) - 0.6f) << "the sea darker than the sky";
  EXPECT_GT(f.bar_fill.g, f.bar_fill.r + 0.25f) << "the full hull gauge is green";
  EXPECT_LT(sum(f.pause_button), sum(f.sky) - 0.5f) << "the pause button stands out of the sky";
}

TEST(BattleLook, MayhemFightsAtDusk) {
  Frames f;
  std::string why;
  if (!look_at("gamesceneMayhem", f, why)) GTEST_SKIP() << why;
  EXPECT_GT(f.low_sky.r, f.low_sky.b + 0.3f) << "a glowing horizon";
  EXPECT_LT(sum(f.sea), sum(f.low_sky) - 0.8f) << "dark water under it";
  EXPECT_GT(f.bar_fill.g, f.bar_fill.r + 0.25f);
}

TEST(BattleLook, TheSwellRunsOnGameTimeAndStopsInThePause) {
  engine::testing::Harness h;
  ASSERT_TRUE(h.load("gamescene"));
  engine::Object* sea = h.world().find("Water");
  ASSERT_NE(sea, nullptr);
  auto offset = [&] { return sea->get<engine::MeshRenderer>()->shared_material()->texture_offset; };
  h.step(10);
  glm::vec2 a = offset();
  h.step(10);
  glm::vec2 b = offset();
  EXPECT_NE(a, b);
  h.world().clock().set_time_scale(0);
  h.step(10);
  EXPECT_EQ(offset(), b);
  h.world().clock().set_time_scale(1);
  // Long runs keep the offset within a turn of the texture. Nobody defends the submarine, so the
  // battle is kept from ending (and leaving for the high-score screen) for those two minutes.
  for (int i = 0; i < 120; ++i) {
    Score::health = Score::maxhealth;
    Score::convoy = 0;
    h.step_seconds(1);
  }
  ASSERT_EQ(h.world().scene_name(), "gamescene");
  EXPECT_GE(offset().x, 0.0f);
  EXPECT_LT(offset().x, 1.0f);
  EXPECT_GE(offset().y, 0.0f);
  EXPECT_LT(offset().y, 1.0f);
}

TEST(BattleLook, TheLowQualitySettingDropsTheFogAndTheSeasExtraLayers) {
  for (bool low : {false, true}) {
    SCOPED_TRACE(low);
    engine::testing::Harness h;
    h.world().settings().set_int(air::k_low_quality_key, low ? 1 : 0);
    ASSERT_TRUE(h.load("gamescene"));
    h.step();
    EXPECT_EQ(h.logged("Using Diffuse shaders"), low);
    engine::Object* water = h.world().find("Water");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->get<engine::MeshRenderer>()->shared_material()->fog, !low);
    EXPECT_EQ(h.world().find("Glints") != nullptr, !low);
    // Late frames drawn at a lower resolution, for as long as the battle lasts.
    engine::RenderSystem* render = engine::renderer(h.world());
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->dynamic_resolution(), low);
    ASSERT_TRUE(h.load(shell::names::menuscene));
    h.step();
    EXPECT_FALSE(render->dynamic_resolution());
    EXPECT_EQ(render->scene_scale(), 1.0f);
  }
}

}  // namespace

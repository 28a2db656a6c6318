// The air war as drawn, read from a real frame in SDL's offscreen driver: a Mayhem battle played by
// the autopilot with two aircraft in the sky, its flak bursts about them and a convoy crate falling
// under its parachute. With BRINEWAKE_SHOTS set to a folder, the frame is written there as
// mayhem_air.png (the README's battle picture).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "engine/render/camera_component.h"
#include "engine/render/image.h"
#include "game/air/convoy_crate.h"
#include "game/air/zero.h"
#include "game/battle/autopilot.h"
#include "game/battle/game.h"
#include "game/battle/gen.h"
#include "game/battle/pool_manager.h"
#include "game/battle/score.h"
#include "game/shell/secured_store.h"
#include "tests/support/offscreen.h"

namespace {

using engine::testing::Offscreen;

float difference(glm::vec4 a, glm::vec4 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

TEST(AirLook, AircraftFlakAndAFallingCrateShowAgainstTheSky) {
  Offscreen o;
  if (!o.unavailable().empty()) GTEST_SKIP() << o.unavailable();
  engine::World& w = o.world();
  Vaultrix::SetSecretKey("TestSecret0123456789a");
  Gen::Reset();
  Gen::GenStart();
  w.load_scene("gamesceneMayhem");
  auto frame = [&] {
    Score::health = 6;
    o.platform().poll(w);
    w.input().apply_queued();  // the autopilot's touches, should the platform not have taken them
    w.frame(1.0f / 60.0f);
  };
  frame();
  engine::Object& pilot = w.create_object("Autopilot");
  pilot.transform().set_position({0, 0.4f, 58});
  pilot.add<Autopilot>();
  // Two aircraft and a supply run, made as the controller makes them.
  std::array<engine::Ref<engine::Object>, 2> zeros;
  for (auto& z : zeros) {
    z = w.create("zero");
    ++Game::numplanesinplay;
  }
  w.create("P51");
  frame();
  // They take the gun's hits and fly on, smoking, until the picture is taken.
  for (auto& z : zeros) z->get<Zero>()->health = 1000;
  auto count = [&](const char* name) {
    int n = 0;
    for (auto& obj : w.objects())
      if (obj->name() == name && obj->active_in_hierarchy() && !obj->destroy_pending()) ++n;
    return n;
  };
  engine::Object* crate = nullptr;
  engine::Ref<engine::Object> seen;
  int seen_frames = 0;
  for (int i = 0; i < 60 * 14 && crate == nullptr; ++i) {
    frame();
    if (!seen) {
      seen_frames = 0;
      for (auto& obj : w.objects())
        if (obj->get<ConvoyCrate>() != nullptr && !obj->destroy_pending()) seen = obj.get();
    }
    // A few frames into its fall, with its parachute open below the aircraft that dropped it.
    if (seen && ++seen_frames >= 12 && count("Flak") >= 1 && count("zero") == 2) crate = seen.get();
  }
  ASSERT_NE(crate, nullptr) << "no crate falling with flak in the sky";
  glm::vec3 crate_at = crate->transform().position();
  engine::Object* plane = nullptr;
  for (auto& obj : w.objects())
    if (auto* z = obj->get<Zero>(); z && z->state == Zero::State::RUNNING) plane = obj.get();
  ASSERT_NE(plane, nullptr);
  glm::vec3 plane_at = plane->transform().position();
  const engine::Image* img = [&]() -> const engine::Image* {
    o.render().capture_next_frame();
    frame();
    return o.render().captured();
  }();
  ASSERT_NE(img, nullptr);
  if (const char* dir = std::getenv("BRINEWAKE_SHOTS")) {
    std::string error;
    EXPECT_TRUE(engine::write_png(std::filesystem::path(dir) / "mayhem_air.png", *img, &error)) << error;
  }
  const engine::CameraComponent* cam = engine::main_camera(w);
  // The parachute's canopy above the crate and the fighter's airframe each stand out from the sky
  // beside them.
  auto stands_out = [&](glm::vec3 world_point, int r) {
    glm::vec3 s = cam->world_to_screen(world_point);
    int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
    glm::vec4 at = img->mean(x - r, y - r, x + r, y + r);
    glm::vec4 beside = img->mean(x + 6 * r, y - r, x + 8 * r, y + r);
    return difference(at, beside);
  };
  EXPECT_GT(stands_out(crate_at + glm::vec3(0, 4.5f, 0), 3), 0.12f);
  EXPECT_GT(stands_out(plane_at, 3), 0.12f);
}

}  // namespace

#include <gtest/gtest.h>

#include "engine/render/camera_component.h"
#include "engine/render/mesh_renderer.h"
#include "game/air/names.h"
#include "game/air/p51.h"
#include "game/air/path_line.h"
#include "game/air/zero.h"
#include "game/battle/gen.h"
#include "tests/game/battle/battle_fixture.h"

namespace {

using battle_test::Battle;

class AirSceneByName : public ::testing::TestWithParam<const char*> {};

// The paths are the scene's data: they must cross the sky area, under the HUD, inside the view.
TEST_P(AirSceneByName, FlightPathsCrossTheSkyAreaInsideTheView) {
  Battle b(GetParam());
  const engine::CameraComponent* cam = engine::main_camera(b.h.world());
  auto in_sky = [&](glm::vec3 p) {
    glm::vec3 s = cam->world_to_screen(p);
    return s.z > 0 && s.x > 0 && s.x < 1024 && s.y > Gen::controlsplit + 10 && s.y < 768 - 100;  // clear of the HUD's top row
  };
  for (int i = 0; i < ZeroPaths::k_paths; ++i) {
    const PathLine* l = ZeroPaths::lines[static_cast<std::size_t>(i)].get();
    ASSERT_NE(l, nullptr) << "path " << i;
    EXPECT_EQ(l->path().points().size(), 51u);
    EXPECT_TRUE(l->path().closed());
    EXPECT_EQ(l->object().name(), "Spline");
    for (int k = 0; k <= 100; ++k) EXPECT_TRUE(in_sky(l->point_at(k / 100.0f))) << "path " << i << " at " << k;
  }
  const PathLine* supply = P51Paths::line.get();
  ASSERT_NE(supply, nullptr);
  // Wherever the crate leaves the supply aircraft, at any lane's depth, it is in sight.
  for (float z = 85; z <= 175; z += 10)
    for (int k = 30; k <= 60; ++k) {
      glm::vec3 p = supply->point_at(k / 100.0f);
      EXPECT_TRUE(in_sky({p.x, p.y, z})) << "depth " << z << " at " << k;
    }
  // Drawn only for tuning.
  EXPECT_FALSE(ZeroPaths::lines[0]->object().get<engine::MeshRenderer>()->visible());
}

INSTANTIATE_TEST_SUITE_P(AirScene, AirSceneByName, ::testing::Values("gamescene", "gamesceneMayhem"));

TEST(AirScene, ShowPathsDrawsTheLinesAndTheDropZones) {
  PathLine::show_paths = true;
  Battle b("gamesceneMayhem");
  PathLine::show_paths = false;
  for (const auto& l : ZeroPaths::lines) EXPECT_TRUE(l->object().get<engine::MeshRenderer>()->visible());
  EXPECT_TRUE(P51Paths::line->object().get<engine::MeshRenderer>()->visible());
  int zones = 0;
  for (const auto& o : b.h.world().objects())
    if (o->name() == "DropZone") {
      ++zones;
      EXPECT_NE(o->get_in_children<engine::MeshRenderer>(), nullptr);
    }
  EXPECT_EQ(zones, 8);
}

}  // namespace

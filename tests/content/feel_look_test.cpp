// The hit feedback as drawn, read from real frames in SDL's offscreen driver: a hull hit turns the
// screen's edges red, and points rise as text over a ship going down. With BRINEWAKE_SHOTS set to
// a folder, the two frames are also written there as PNGs (the pictures under docs/).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/render/camera_component.h"
#include "engine/render/image.h"
#include "engine/render/text_mesh.h"
#include "game/battle/feedback.h"
#include "game/battle/score.h"
#include "game/battle/tables.h"
#include "game/fleet/vessel.h"
#include "tests/support/offscreen.h"

namespace {

using engine::testing::Offscreen;

void keep(const engine::Image& img, const char* name) {
  const char* dir = std::getenv("BRINEWAKE_SHOTS");
  if (dir == nullptr || *dir == 0) return;
  std::string error;
  EXPECT_TRUE(engine::write_png(std::filesystem::path(dir) / name, img, &error)) << error;
}

// How much redder than green and blue a strip along the left and right edges is.
float edge_red(const engine::Image& img) {
  glm::vec4 l = img.mean(0, 200, 24, 560), r = img.mean(1000, 200, 1024, 560);
  return (l.r + r.r) - 0.5f * (l.g + l.b + r.g + r.b);
}

TEST(FeelLook, AHullHitReddensTheEdgesAndPointsRiseOverAShipGoingDown) {
  Offscreen o;
  if (!o.unavailable().empty()) GTEST_SKIP() << "no offscreen window: " << o.unavailable();
  engine::World& w = o.world();
  w.load_scene("gamescene");
  o.step(30);

  // A frigate in a near lane, sunk by a mine: "+50" rises where it was hit.
  const ShipTypes type = ShipTypes::FRIGATE;
  glm::vec3 at{-12, battle_tables::Ships[static_cast<std::size_t>(type)].YPos, 90};
  engine::Ref<engine::Object> ship =
      w.create(fleet::template_of(type), at, engine::math::look_rotation({0, 0, -1000.0f}));
  ASSERT_TRUE(ship);
  ship->send("SetRoot", ship);
  ship->send("SetXrange", 200.0f);
  ship->send("SetLane", 2);
  o.step(2);
  Vessel* v = ship->get<Vessel>();
  ASSERT_NE(v, nullptr);
  v->hitmine(ship->transform().position());
  ASSERT_EQ(v->state, Vessel::State::SINKING);
  o.step(20);
  const engine::Image* points = o.capture();
  ASSERT_NE(points, nullptr);
  keep(*points, "feel_points.png");
  engine::TextMesh* label = Feedback::instance->Popups[0].get();
  ASSERT_NE(label, nullptr);
  glm::vec3 p = engine::main_camera(w)->world_to_screen(label->object().transform().position());
  // The gold of the label where it stands: brighter than the sky around it.
  glm::vec4 on = points->mean(static_cast<int>(p.x) - 30, static_cast<int>(p.y) - 10, static_cast<int>(p.x) + 30,
                              static_cast<int>(p.y) + 10);
  glm::vec4 beside = points->mean(static_cast<int>(p.x) + 120, static_cast<int>(p.y) - 10,
                                  static_cast<int>(p.x) + 180, static_cast<int>(p.y) + 10);
  EXPECT_GT(on.r - on.b, beside.r - beside.b + 0.05f) << "no gold '+50' where the label stands";

  float before = edge_red(*points);
  Score::AddHealth(-1);
  o.step(3);
  const engine::Image* hit = o.capture();
  ASSERT_NE(hit, nullptr);
  keep(*hit, "feel_hull_hit.png");
  EXPECT_GT(edge_red(*hit), before + 0.2f) << "the edges did not flash red";
}

}  // namespace

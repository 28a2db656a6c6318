// The GL renderer in SDL's offscreen driver: regions of real frames, not exact pixels.
#include <gtest/gtest.h>

#include "engine/core/alloc_counter.h"
#include "engine/math/rotation.h"
#include "engine/render/camera_component.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_mesh.h"
#include "tests/support/offscreen.h"

using engine::testing::Offscreen;

namespace {

#define REQUIRE_GL(o) \
  if (!(o).unavailable().empty()) GTEST_SKIP() << "no offscreen GL: " << (o).unavailable()

bool bluish(glm::vec4 c) { return c.b > c.r + 0.1f && c.b > 0.3f; }

template <class Pred>
int count(const engine::Image& img, int x0, int y0, int x1, int y1, Pred pred) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += pred(img.at(x, y)) ? 1 : 0;
  return n;
}

TEST(GlRenderer, DemoSceneShowsSkyAboveSeaBelowAndAShipInItsLane) {
  Offscreen o;
  REQUIRE_GL(o);
  o.world().load_scene("renderdemo");
  o.step(30);
  const engine::Image* img = o.capture();
  ASSERT_NE(img, nullptr);
  ASSERT_EQ(img->width, 1024);
  ASSERT_EQ(img->height, 768);

  glm::vec4 sky = img->mean(0, 600, 1024, 700);
  glm::vec4 sea = img->mean(0, 0, 1024, 150);
  EXPECT_TRUE(bluish(sky)) << sky.r << " " << sky.g << " " << sky.b;
  EXPECT_GT(sea.b, sea.r + 0.1f);
  EXPECT_LT(sea.r + sea.g + sea.b, sky.r + sky.g + sky.b - 0.5f) << "the sea is darker than the sky";

  // The frigate's hull, where the main camera projects it.
  engine::CameraComponent* cam = engine::main_camera(o.world());
  ASSERT_NE(cam, nullptr);
  engine::Object* ship = o.world().find("ship_frigate");
  ASSERT_NE(ship, nullptr);
  glm::vec3 at = cam->world_to_screen(ship->transform().position() + glm::vec3(2, 0, 0));
  glm::vec4 hull = img->mean(static_cast<int>(at.x) - 20, static_cast<int>(at.y) - 5, static_cast<int>(at.x) + 20,
                             static_cast<int>(at.y) + 5);
  EXPECT_GT(hull.r, hull.g + 0.3f) << "no red hull at " << at.x << "," << at.y;
  EXPECT_GT(hull.r, hull.b + 0.3f);

  // The banner's white letters and the yellow UI label at the top left.
  engine::Object* banner = o.world().find("Level");
  glm::vec3 b = cam->world_to_screen(banner->transform().position());
  glm::vec4 text = img->mean(static_cast<int>(b.x) - 60, static_cast<int>(b.y) - 15, static_cast<int>(b.x) + 60,
                             static_cast<int>(b.y) + 15);
  glm::vec4 beside = img->mean(static_cast<int>(b.x) - 60, static_cast<int>(b.y) + 40, static_cast<int>(b.x) + 60,
                               static_cast<int>(b.y) + 70);
  EXPECT_GT(text.r, beside.r + 0.05f) << "no banner text";
  int yellow = count(*img, 0, 680, 250, 768, [](glm::vec4 c) { return c.r > 0.8f && c.g > 0.7f && c.b < 0.5f; });
  EXPECT_GT(yellow, 500) << "no yellow score label";

  EXPECT_GT(o.render().stats().draw_calls, 10);
  EXPECT_GT(o.render().stats().particles, 0);
}

// The camera's view flips z, which mirrors handedness; fronts must still be the clockwise side.
TEST(GlRenderer, ClockwiseFacesShowAndTheirBacksAreCulled) {
  Offscreen o;
  REQUIRE_GL(o);
  engine::World& w = o.world();
  w.create_object("cam").add<engine::CameraComponent>(engine::CameraDesc{.clear_color = {0, 0, 0, 1}});
  auto quad = engine::meshes::quad({4, 4});  // faces the camera (towards -z)
  auto add = [&](const char* name, glm::vec3 pos, float yaw, glm::vec4 colour) {
    engine::Object& q = w.create_object(name);
    q.transform().set_position(pos);
    q.transform().set_rotation(engine::math::euler(0, yaw, 0));
    q.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = quad, .color = colour, .lit = false});
  };
  add("front", {-3, 0, 10}, 0, {1, 0, 0, 1});
  add("back", {3, 0, 10}, 180, {0, 1, 0, 1});
  const engine::Image* img = o.capture();
  ASSERT_NE(img, nullptr);
  glm::vec3 l = engine::main_camera(w)->world_to_screen({-3, 0, 10});
  glm::vec3 r = engine::main_camera(w)->world_to_screen({3, 0, 10});
  EXPECT_GT(img->at(static_cast<int>(l.x), static_cast<int>(l.y)).r, 0.9f);
  EXPECT_LT(img->at(static_cast<int>(r.x), static_cast<int>(r.y)).g, 0.1f);
  // Left on screen is left in the world.
  EXPECT_LT(l.x, 512);
}

TEST(GlRenderer, UiCameraPaintsOverTheSceneInSortingOrder) {
  Offscreen o;
  REQUIRE_GL(o);
  engine::World& w = o.world();
  w.create_object("cam").add<engine::CameraComponent>(engine::CameraDesc{.clear_color = {0, 0, 0, 1}});
  engine::Object& uicam = w.create_object("ui");
  uicam.add<engine::CameraComponent>(engine::CameraComponent::ui_desc());
  auto panel = [&](const char* name, glm::vec4 colour, int order, float z) {
    engine::Object& p = w.create_object(name);
    p.set_layer(engine::k_ui_layer);
    p.transform().set_position({0, 0, z});
    p.add<engine::MeshRenderer>(engine::MeshRendererDesc{
        .mesh = engine::meshes::quad({1, 1}), .color = colour, .transparent = true, .lit = false, .sorting_order = order});
  };
  panel("top", {0, 0, 1, 1}, 2, 5);     // higher order wins though it is farther
  panel("under", {1, 0, 0, 1}, 1, -5);
  const engine::Image* img = o.capture();
  ASSERT_NE(img, nullptr);
  glm::vec4 mid = img->at(512, 384);
  EXPECT_GT(mid.b, 0.9f);
  EXPECT_LT(mid.r, 0.1f);
  // The scene camera leaves the UI layer out: at the edge of the 2×2-unit panel area there is
  // only the clear colour.
  EXPECT_LT(img->at(5, 5).b + img->at(5, 5).r, 0.05f);
}

}  // namespace

namespace {

TEST(GlRenderer, SteadyRenderedFramesAllocateNothing) {
  if (!engine::alloc::available()) GTEST_SKIP() << "allocation counter unavailable (sanitizer build)";
  Offscreen o;
  REQUIRE_GL(o);
  o.world().load_scene("renderdemo");
  o.step(120);
  engine::alloc::Scope scope;
  o.step(30);
  EXPECT_EQ(scope.allocations(), 0u);
}

}  // namespace

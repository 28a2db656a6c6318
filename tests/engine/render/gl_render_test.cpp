// The GL renderer in SDL's offscreen driver: regions of real frames, not exact pixels.
#include <gtest/gtest.h>

#include "engine/core/alloc_counter.h"
#include "engine/math/rotation.h"
#include "engine/render/camera_component.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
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

// Layered surfaces: one draw where there were two or three, and the same picture.
struct LayerScene {
  Offscreen o;
  engine::World& w = o.world();
  LayerScene() {
    if (o.unavailable().empty())
      w.create_object("cam").add<engine::CameraComponent>(engine::CameraDesc{.clear_color = {0, 0, 0, 1}});
  }
  engine::MeshRenderer& quad(const char* name, glm::vec3 at, glm::vec2 size, glm::vec4 colour, bool transparent = false) {
    engine::Object& q = w.create_object(name);
    q.transform().set_position(at);
    return q.add<engine::MeshRenderer>(
        engine::MeshRendererDesc{.mesh = engine::meshes::quad(size), .color = colour, .transparent = transparent, .lit = false});
  }
  glm::vec4 at(const engine::Image& img, glm::vec3 p) {
    glm::vec3 s = engine::main_camera(w)->world_to_screen(p);
    return img.at(static_cast<int>(s.x), static_cast<int>(s.y));
  }
};

TEST(GlRenderer, AnOverlayIsDrawnOnItsSurfaceWhereItLiesAndNotAlone) {
  for (bool additive : {true, false}) {
    SCOPED_TRACE(additive);
    LayerScene s;
    REQUIRE_GL(s.o);
    auto& base = s.quad("base", {0, 0, 10}, {4, 4}, {0.2f, 0.2f, 0.2f, 1});
    // The overlay reaches from the base's middle to well past its right edge.
    auto& over = s.quad("over", {2, 0, 10}, {4, 4}, {0, 0.6f, 0, additive ? 1.0f : 0.5f}, true);
    over.material().blend = additive ? engine::Blend::Additive : engine::Blend::Alpha;
    base.material().overlay = {.renderer = &over};
    const engine::Image* img = s.o.capture();
    ASSERT_NE(img, nullptr);
    glm::vec4 covered = s.at(*img, {1, 0, 10}), bare = s.at(*img, {-1, 0, 10}), alone = s.at(*img, {3.5f, 0, 10});
    EXPECT_NEAR(bare.g, 0.2f, 0.02f);
    EXPECT_NEAR(covered.g, additive ? 0.8f : 0.4f, 0.03f);
    EXPECT_NEAR(covered.r, additive ? 0.2f : 0.1f, 0.02f);
    EXPECT_LT(alone.g, 0.02f) << "the overlay is drawn on its own as well";
    EXPECT_EQ(s.o.render().stats().draw_calls, 1);

    // Its object switched off, the surface shows plain and the overlay nowhere.
    over.object().set_active(false);
    img = s.o.capture();
    ASSERT_NE(img, nullptr);
    EXPECT_NEAR(s.at(*img, {1, 0, 10}).g, 0.2f, 0.02f);
  }
}

TEST(GlRenderer, ABackdropShowsOnlyWhereNothingElseIsAndCarriesWhatLiesBeyondIt) {
  LayerScene s;
  REQUIRE_GL(s.o);
  // The backdrop stands nearer than the red quad, yet is drawn behind it.
  auto& sky = s.quad("sky", {0, 0, 20}, {30, 30}, {0, 0, 0.5f, 1});
  sky.material().backdrop = true;
  s.quad("ship", {-3, 0, 40}, {4, 4}, {1, 0, 0, 1});
  // A cloud far beyond the backdrop, seen through it from the camera: where it would be on screen.
  auto& cloud = s.quad("cloud", {12, 0, 100}, {20, 20}, {1, 1, 1, 1}, true);
  sky.material().overlay = {.renderer = &cloud, .from_eye = true};
  const engine::Image* img = s.o.capture();
  ASSERT_NE(img, nullptr);
  glm::vec4 ship = s.at(*img, {-3, 0, 40}), cloud_px = s.at(*img, {12, 0, 100}), beside = s.at(*img, {-12, 8, 100});
  EXPECT_GT(ship.r, 0.9f);
  EXPECT_LT(ship.b, 0.1f);
  EXPECT_GT(cloud_px.r, 0.9f) << "the cloud is not where it stands";
  EXPECT_GT(cloud_px.b, 0.9f);
  EXPECT_NEAR(beside.b, 0.5f, 0.02f);
  EXPECT_LT(beside.r, 0.02f);
  // The cloud's edges fall where the camera sees them: just inside it is cloud, just outside sky.
  EXPECT_GT(s.at(*img, {2.6f, 0, 100}).r, 0.9f);
  EXPECT_LT(s.at(*img, {1.4f, 0, 100}).r, 0.1f);
}

TEST(GlRenderer, ABackedSurfaceShowsItsBackingWhereNothingLiesUnderItAndBlendsOverWhatDoes) {
  LayerScene s;
  REQUIRE_GL(s.o);
  auto& sea = s.quad("sea", {0, 0, 10}, {8, 8}, {1, 0, 0, 0.5f}, true);
  sea.material().backed = true;
  sea.material().backing = {0, 0, 1, 1};
  s.quad("under", {-2, 0, 20}, {4, 20}, {0, 1, 0, 1});   // behind the sea: seen through it
  s.quad("above", {2, 2, 5}, {1, 1}, {1, 1, 1, 1});      // in front of it: untouched
  auto& sky = s.quad("sky", {0, 0, 30}, {60, 60}, {1, 1, 0, 1});
  sky.material().backdrop = true;                             // hidden by the sea, shown beside it
  // Something drawn after the sea and behind it still shows over it, as over a blended sea.
  auto& late = s.quad("late", {2, -2, 15}, {1, 1}, {1, 1, 1, 0.5f}, true);
  late.set_sorting_order(1);
  const engine::Image* img = s.o.capture();
  ASSERT_NE(img, nullptr);
  glm::vec4 clear = s.at(*img, {1, 0, 10}), under = s.at(*img, {-1, 0, 10}), above = s.at(*img, {2, 2, 5});
  EXPECT_NEAR(clear.r, 0.5f, 0.03f);
  EXPECT_NEAR(clear.b, 0.5f, 0.03f);
  EXPECT_LT(clear.g, 0.02f) << "the backdrop shows through the sea";
  EXPECT_NEAR(under.r, 0.5f, 0.03f);
  EXPECT_NEAR(under.g, 0.5f, 0.03f);
  EXPECT_LT(under.b, 0.02f) << "the backing covers what lies under the sea";
  EXPECT_GT(above.r + above.g + above.b, 2.9f);
  EXPECT_GT(s.at(*img, {2, -2, 15}).g, 0.4f) << "the sea hides what is drawn after it";
  glm::vec4 beside = s.at(*img, {20, 0, 30});
  EXPECT_GT(beside.r, 0.9f);
  EXPECT_GT(beside.g, 0.9f);
}


// Particles go through a buffer of half the screen's size: they must still hide behind what
// stands in front of them, cover what lies behind, and add light where they are additive.
TEST(GlRenderer, HalvedParticlesKeepTheirDepthAndTheirBlending) {
  LayerScene s;
  REQUIRE_GL(s.o);
  s.quad("wall", {-3, 0, 10}, {4, 8}, {1, 0, 0, 1});
  auto puff = [&](const char* name, glm::vec3 at, glm::vec4 colour, engine::Blend blend) {
    engine::Object& e = s.w.create_object(name);
    e.transform().set_position(at);
    auto& ps = e.add<engine::ParticleSystem>(engine::ParticleSystemDesc{
        .emission_rate = 0, .lifetime_min = 100, .lifetime_max = 100, .speed_min = 0, .speed_max = 0, .min_size = 10,
        .max_size = 10, .start_color = colour, .start_color_alt = colour, .shape = engine::ParticleShape::Point,
        .color_end = {1, 1, 1, 1}, .blend = blend});
    ps.emit(1);
  };
  puff("behind", {0, 0, 20}, {0, 1, 0, 0.5f}, engine::Blend::Alpha);        // half hidden by the wall
  puff("front", {-3, 3, 8}, {0, 0, 1, 1}, engine::Blend::Additive);        // lights the wall's top
  const engine::Image* img = s.o.capture();
  ASSERT_NE(img, nullptr);
  glm::vec4 wall = s.at(*img, {-3, -2, 10}), open = s.at(*img, {1, 0, 20}), lit = s.at(*img, {-3, 3, 8});
  EXPECT_GT(wall.r, 0.9f);
  EXPECT_LT(wall.g, 0.03f) << "a puff behind the wall shows through it";
  EXPECT_NEAR(open.g, 0.5f, 0.08f) << "half the green over black";
  EXPECT_LT(open.r + open.b, 0.03f);
  EXPECT_GT(lit.r, 0.9f) << "added light hides what it lies on";
  EXPECT_GT(lit.b, 0.6f);
}

// At a lower resolution the 3D scene is stretched over the whole screen, to its last row and
// column, with what lay beyond it in the buffer from a larger frame never showing; the UI's camera
// still draws at full resolution, its edges hard.
TEST(GlRenderer, ASceneAtLowerResolutionFillsTheScreenAndTheUiStaysSharp) {
  LayerScene s;
  REQUIRE_GL(s.o);
  engine::MeshRenderer& back = s.quad("back", {0, 0, 30}, {200, 200}, {1, 0, 1, 1});  // magenta at first
  s.quad("wall", {-4, 0, 10}, {4, 4}, {1, 0, 0, 1});
  engine::Object& uicam = s.w.create_object("ui");
  uicam.add<engine::CameraComponent>(engine::CameraComponent::ui_desc());
  engine::Object& panel = s.w.create_object("panel");
  panel.set_layer(engine::k_ui_layer);
  panel.add<engine::MeshRenderer>(engine::MeshRendererDesc{
      .mesh = engine::meshes::quad({0.3f, 0.3f}), .color = {0, 0, 1, 1}, .transparent = true, .lit = false});

  // Mixed pixels along the middle row: neither of the two colours an edge lies between.
  auto mixed = [](const engine::Image& img, int x0, int x1, int y) {
    int n = 0;
    for (int x = x0; x < x1; ++x) {
      glm::vec4 c = img.at(x, y);
      bool pure = (c.r > 0.98f || c.r < 0.02f) && (c.g > 0.98f || c.g < 0.02f) && (c.b > 0.98f || c.b < 0.02f);
      n += pure ? 0 : 1;
    }
    return n;
  };
  const engine::Image* full = s.o.capture();
  ASSERT_NE(full, nullptr);
  int y = 384;
  glm::vec3 wall_right = engine::main_camera(s.w)->world_to_screen({-2, 0, 10});
  int wx = static_cast<int>(wall_right.x);
  EXPECT_EQ(mixed(*full, 0, 1024, y), 0) << "full resolution has hard edges";

  s.o.render().set_scene_scale(0.75f);
  ASSERT_NE(s.o.capture(), nullptr);  // the buffer now holds magenta beyond a half
  back.material().color = {1, 1, 0, 1};  // yellow from here on
  s.o.render().set_scene_scale(0.5f);
  const engine::Image* half = s.o.capture();
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(s.o.render().stats().scene_scale, 0.5f);
  for (int x : {0, 1023})
    for (int yy : {0, 383, 767}) {
      glm::vec4 c = half->at(x, yy);
      EXPECT_TRUE(c.r > 0.95f && c.g > 0.95f && c.b < 0.05f) << "at " << x << "," << yy << ": " << c.r << " " << c.g << " " << c.b;
    }
  EXPECT_GT(mixed(*half, wx - 4, wx + 4, y), 0) << "the wall's edge is stretched from half the pixels";
  // The panel, in the middle of the screen, and its edges.
  int left = 512, right = 512;
  while (left > 0 && half->at(left - 1, y).b > 0.98f) --left;
  while (right < 1023 && half->at(right + 1, y).b > 0.98f) ++right;
  ASSERT_GT(right - left, 10) << "no panel";
  for (int x : {left - 1, right + 1}) {
    glm::vec4 c = half->at(x, y);
    EXPECT_TRUE(c.b < 0.02f) << "the panel's edge is soft at x " << x;
  }
  s.o.render().set_scene_scale(1.0f);
}

// The road a late frame takes in a real run: the render system times the frames it shows, and
// the renderer draws the next ones at the share that chooses; a hold keeps full resolution.
TEST(GlRenderer, LateFramesAreDrawnAtALowerResolutionUnlessHeld) {
  LayerScene s;
  REQUIRE_GL(s.o);
  s.quad("wall", {0, 0, 10}, {4, 4}, {1, 0, 0, 1});
  // Every frame is late against a budget of a microsecond.
  s.o.render().set_dynamic_resolution({.budget_ms = 0.001, .window = 1});
  s.o.step(8);
  EXPECT_EQ(s.o.render().stats().scene_scale, 0.5f) << "what the renderer drew at";
  s.o.render().hold_full_resolution(true);
  s.o.step(2);
  EXPECT_EQ(s.o.render().stats().scene_scale, 1.0f);
  s.o.render().hold_full_resolution(false);
  s.o.render().set_scene_scale(1.0f);
  EXPECT_FALSE(s.o.render().dynamic_resolution());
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

/*
 * Checks the parts of rendering that can be tested without reading back a frame: mesh winding and
 * normals, the render system's list of active renderers, material sharing, camera choice and
 * projection, and text layout. Apart from the mesh test, each builds a Harness world, adds
 * components to objects and queries them or the render system directly. State carries over inside
 * a test, so each check depends on the visibility, activity or text set just before it.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/render/camera_component.h"
#include "engine/render/font.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/text_mesh.h"
#include "tests/support/harness.h"

using engine::testing::Harness;

namespace {

TEST(Mesh, BuiltPartsFaceOutwardsWithClockwiseFronts) {
  // A quad faces the viewer (-z) when its corners run clockwise as the viewer sees them.
  auto quad = engine::meshes::quad();
  for (auto n : quad->normals) EXPECT_EQ(n, glm::vec3(0, 0, -1));
  for (std::size_t i = 0; i < quad->indices.size(); i += 3) {
    glm::vec3 a = quad->positions[i], b = quad->positions[i + 1], c = quad->positions[i + 2];
    // For example, corners (-1,-1), (-1,1), (1,1) run clockwise for a viewer at -z, and their
    // cross product has z = 0*2 - 2*2 = -4.
    EXPECT_LT(glm::cross(b - a, c - a).z, 0);
  }
  auto shapes = engine::MeshBuilder()
                    .box({2, 1, 4})
                    .cylinder(0.5f, 2, 7, glm::vec4(1), {.position = {5, 0, 0}})
                    .sphere(1, 4, 6, glm::vec4(1), {.position = {-5, 0, 0}})
                    .build("parts");
  ASSERT_TRUE(shapes->valid());
  // Every three positions in a row form one triangle, which lets the loop below walk them without
  // the indices.
  EXPECT_EQ(shapes->positions.size() % 3, 0u);
  for (std::size_t i = 0; i < shapes->positions.size(); i += 3) {
    glm::vec3 mid = (shapes->positions[i] + shapes->positions[i + 1] + shapes->positions[i + 2]) / 3.0f;
    // The box reaches only from -1 to 1 in x and the other shapes are centred five units to either
    // side, so 2.5 tells which shape a triangle belongs to.
    glm::vec3 centre = mid.x > 2.5f ? glm::vec3(5, 0, 0) : mid.x < -2.5f ? glm::vec3(-5, 0, 0) : glm::vec3(0);
    // In a convex shape, a normal that faces outwards points the same way as the line from the
    // centre to the triangle.
    EXPECT_GT(glm::dot(shapes->normals[i], mid - centre), 0) << "triangle " << i / 3;
  }
  engine::Bounds b = engine::MeshBuilder().box({2, 1, 4}).build("b")->bounds();
  EXPECT_EQ(b.size(), glm::vec3(2, 1, 4));
}

TEST(RenderSystem, RenderersJoinWhileActiveAndMeshesResolveByName) {
  Harness h;
  auto& rs = *engine::renderer(h.world());
  // Registered before the renderer is added, so that the name "hull" can be resolved.
  rs.add_mesh("hull", engine::meshes::box({4, 1, 1}));
  engine::Object& ship = h.world().create_object("ship");
  auto& r = ship.add<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh_name = "hull", .color = {1, 0, 0, 1}});
  EXPECT_EQ(rs.renderers().size(), 1u);
  ASSERT_TRUE(r.mesh());
  EXPECT_EQ(r.mesh()->name, "hull");
  ship.transform().set_position({10, 0, 0});
  EXPECT_NEAR(r.bounds().center.x, 10, 1e-5f);
  // Extents are half sizes: a hull 4 units long reaches 2 either side of its centre, which follows
  // the object.
  EXPECT_NEAR(r.bounds().extents.x, 2, 1e-5f);

  // Hiding a renderer and deactivating its object both take it off the list at once, with no step
  // in between.
  r.set_visible(false);
  EXPECT_TRUE(rs.renderers().empty());
  r.set_visible(true);
  ship.set_active(false);
  EXPECT_TRUE(rs.renderers().empty());
  ship.set_active(true);
  h.world().destroy(ship);
  // Unlike hiding, destruction is checked only after a step has run.
  h.step();
  EXPECT_TRUE(rs.renderers().empty());

  // An unknown mesh name leaves the renderer without a mesh and logs a message; it does not stop
  // the component from being added.
  auto& ghost = h.world().create_object("ghost").add<engine::MeshRenderer>(
      engine::MeshRendererDesc{.mesh_name = "nothing"});
  EXPECT_FALSE(ghost.mesh());
  EXPECT_TRUE(h.logged("no mesh named 'nothing'"));
}

TEST(RenderSystem, SharedMaterialsAreCopiedOnWrite) {
  Harness h;
  auto water = std::make_shared<engine::Material>();
  auto& a = h.world().create_object("a").add<engine::MeshRenderer>(engine::MeshRendererDesc{.material = water});
  auto& b = h.world().create_object("b").add<engine::MeshRenderer>(engine::MeshRendererDesc{.material = water});
  water->texture_offset = {0, 0.5f};  // a scrolling sea moves both
  EXPECT_EQ(b.shared_material()->texture_offset.y, 0.5f);
  // Setting the colour gives this renderer a material of its own, so the shared one keeps the
  // white that b still reads.
  a.set_color({1, 0, 0, 1});  // but a colour set on one renderer stays there
  EXPECT_EQ(b.color(), glm::vec4(1));
  EXPECT_EQ(water->color, glm::vec4(1));
  EXPECT_EQ(a.color(), glm::vec4(1, 0, 0, 1));
}

TEST(Camera, MainCameraIsTheLowestDepthMainOneAndConvertsAgainstTheScreen) {
  Harness h;
  EXPECT_EQ(engine::main_camera(h.world()), nullptr);
  engine::Object& ui = h.world().create_object("UICamera");
  // Made first, yet never picked: main_camera must pass over the UI camera, both here and once the
  // main one is inactive.
  ui.add<engine::CameraComponent>(engine::CameraComponent::ui_desc());
  engine::Object& o = h.world().create_object("Main Camera");
  o.transform().set_position({0, 6, 0});
  auto& cam = o.add<engine::CameraComponent>();
  EXPECT_EQ(engine::main_camera(h.world()), &cam);
  EXPECT_FALSE(cam.sees_layer(engine::k_ui_layer));
  EXPECT_TRUE(cam.sees_layer(4));

  // The point lies 50 units straight ahead of the camera, so it lands at the middle of a 1024 ×
  // 768 screen, with its distance in z.
  glm::vec3 s = cam.world_to_screen({0, 6, 50});
  EXPECT_NEAR(s.x, 512, 1e-3f);
  EXPECT_NEAR(s.y, 384, 1e-3f);
  EXPECT_NEAR(s.z, 50, 1e-3f);
  // The reverse conversion: the middle of the screen gives a ray straight along +z.
  engine::math::Ray r = cam.screen_point_to_ray({512, 384});
  EXPECT_NEAR(r.direction.z, 1, 1e-5f);
  o.set_active(false);
  EXPECT_EQ(engine::main_camera(h.world()), nullptr);
}

TEST(TextMesh, LaysOutTheLevelBannerAroundItsAnchor) {
  Harness h;
  const engine::Font* font = engine::renderer(h.world())->font();
  if (font == nullptr) GTEST_SKIP() << "no system font (install fonts-dejavu-core)";
  auto& t = h.world().create_object("Level").add<engine::TextMesh>(engine::TextMeshDesc{.text = "Level 3", .size = 2});
  const auto& g = t.glyphs(*font);
  EXPECT_EQ(g.size(), 6u);  // the space has no quad
  engine::Bounds b = t.local_bounds(*font);
  EXPECT_NEAR(b.center.x, 0, 0.1f);
  // The banner is wide but only one line high, so its height stays within the text size of 2.
  EXPECT_GT(b.size().x, 4);
  EXPECT_LT(b.size().y, 2.01f);
  EXPECT_GT(b.size().y, 1.0f);

  std::uint64_t v = t.version();
  t.set_text("Level 3");
  EXPECT_EQ(t.version(), v);  // the same text is no change
  t.set_text("Level 10\nBonus");
  t.set_anchor(engine::TextAnchor::UpperLeft);
  engine::Bounds two = t.local_bounds(*font);
  // With this anchor the text runs right and down from the origin: its left and top edges lie near
  // zero and y goes negative.
  EXPECT_NEAR(two.min().x, 0, 0.2f);
  EXPECT_NEAR(two.max().y, 0, 0.5f);
  EXPECT_LT(two.min().y, -2.5f);  // two lines down from the anchor

  // The bytes C3 A9 decode to one character, while FF can never occur in UTF-8 and becomes the
  // replacement character U+FFFD.
  EXPECT_EQ(engine::utf8_decode("Z\xC3\xA9\xFF"), std::u32string(U"Z\u00E9\uFFFD"));
}

}  // namespace

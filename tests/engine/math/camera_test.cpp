/*
 * Checks the camera's conversions by going there and back: a world point is projected to the
 * screen, then recovered both directly and by meeting a plane with the ray through its pixel. The
 * rotation helpers are checked by the directions they turn and the angles between results.
 */
#include "engine/math/camera.h"

#include <gtest/gtest.h>

#include "engine/math/rotation.h"

namespace {

using engine::math::Camera;

void expect_near(glm::vec3 a, glm::vec3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(CameraMath, WorldScreenAndRayRoundTrip) {
  Camera cam;
  cam.position = {0, 5, -10};
  cam.rotation = engine::math::euler(10, 0, 0);
  cam.fov_y_degrees = 60;
  glm::vec2 screen{1024, 768};
  glm::vec3 p{12, 0, 80};
  // The z of the result matters as well: x and y alone fix only a ray, and screen_to_world() needs
  // the depth to find the point on it.
  glm::vec3 s = cam.world_to_screen(p, screen);
  EXPECT_GT(s.x, 512);  // right of the middle
  expect_near(cam.screen_to_world(s, screen), p);
  // The ray through that pixel meets the sea plane y = 0 at the point.
  auto ray = cam.screen_point_to_ray({s.x, s.y}, screen);
  auto plane = engine::math::Plane::from_point({0, 1, 0}, {0, 0, 0});
  auto hit = plane.raycast(ray);
  ASSERT_TRUE(hit);
  // The tolerance is ten times wider because small errors in the ray's direction grow over the 90
  // or so units to the point.
  expect_near(ray.point(*hit), p, 1e-2f);
  // The middle of the screen looks straight ahead.
  expect_near(cam.viewport_to_world({0.5f, 0.5f, 1}, screen), cam.position + cam.forward());
}

TEST(Rotations, EulerLookAndTurning) {
  // Yaw turns forward towards +x; pitch turns it down.
  expect_near(engine::math::euler(0, 90, 0) * glm::vec3(0, 0, 1), {1, 0, 0});
  expect_near(engine::math::euler(90, 0, 0) * glm::vec3(0, 0, 1), {0, -1, 0});
  for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(350, 181, 5), glm::vec3(0, 270, 0)}) {
    glm::quat q = engine::math::euler(e);
    // The rotations are compared, not the angles, since different angles can mean the same turn:
    // 350 degrees and -10, for instance.
    EXPECT_LT(engine::math::angle(engine::math::euler(engine::math::to_euler(q)), q), 0.01f);
  }
  glm::quat look = engine::math::look_rotation({1, 0, 1});
  expect_near(look * glm::vec3(0, 0, 1), glm::normalize(glm::vec3(1, 0, 1)));
  expect_near(look * glm::vec3(0, 1, 0), {0, 1, 0});
  glm::quat from = engine::math::euler(0, 0, 0), to = engine::math::euler(0, 90, 0);
  EXPECT_NEAR(engine::math::angle(from, engine::math::rotate_towards(from, to, 30)), 30, 0.01f);
  // The target is only 90 degrees away, so a limit of 120 must stop there and not overshoot.
  EXPECT_LT(engine::math::angle(to, engine::math::rotate_towards(from, to, 120)), 0.01f);
}

}  // namespace

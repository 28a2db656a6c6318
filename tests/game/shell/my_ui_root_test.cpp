/*
 * Checks how MyUIRoot scales its object to the screen and sets up the camera beneath it. Each test
 * builds a bare world with an empty catalogue, adds the component by hand and steps, because the
 * scale is worked out during a frame and not when the component is added.
 */
#include "game/shell/my_ui_root.h"

#include <gtest/gtest.h>

#include "engine/ui/camera.h"
#include "tests/support/harness.h"

using engine::Object;
using engine::Screen;
using engine::testing::Harness;

namespace {


TEST(MyUIRoot, StretchesTheLayoutOverTheWholeScreenEachFrame) {
  struct Case {
    int w, h;
    float sx, sy, sz;
  };
  // The rows fit x = 2/h * w/1024, y = 2/768 and z = 2/h. For 768 x 1024 that makes x = 2/1024 *
  // 0.75, while y does not change with the screen.
  const Case cases[] = {
      {1024, 768, 2.0f / 768, 2.0f / 768, 2.0f / 768},
      {2048, 768, 4.0f / 768, 2.0f / 768, 2.0f / 768},  // x scale twice the y scale
      {768, 1024, 2.0f * 768 / (1024 * 1024.0f), 2.0f / 768, 2.0f / 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    Harness h{{.screen = {.width = c.w, .height = c.h}, .catalogue = std::make_shared<engine::Catalogue>()}};
    Object& o = h.world().create_object("UI Root");
    auto& root = o.add<MyUIRoot>();
    // Set as soon as the component is added, before the first frame.
    EXPECT_EQ(root.mTrans, &o.transform());
    h.step();
    glm::vec3 s = o.transform().local_scale();
    EXPECT_NEAR(s.x, c.sx, 1e-7);
    EXPECT_NEAR(s.y, c.sy, 1e-7);
    EXPECT_NEAR(s.z, c.sz, 1e-7);
  }
}

TEST(MyUIRoot, FollowsAScreenChangeAndKeepsItsScaleWithoutAScreenHeight) {
  Harness h{{.screen = {.width = 1024, .height = 768}, .catalogue = std::make_shared<engine::Catalogue>()}};
  Object& o = h.world().create_object("UI Root");
  o.add<MyUIRoot>();
  h.step();
  h.world().screen() = Screen{.width = 2048, .height = 768};
  h.step();
  EXPECT_NEAR(o.transform().local_scale().x, 4.0f / 768, 1e-7);
  // The scale divides by the height, so at 0 the last good scale has to stay.
  h.world().screen().height = 0;
  h.step();
  EXPECT_NEAR(o.transform().local_scale().x, 4.0f / 768, 1e-7);
  EXPECT_NEAR(o.transform().local_scale().z, 2.0f / 768, 1e-7);
}

TEST(MyUIRoot, TurnsOffAPixelCameraBelowItAndGivesItsCameraAViewTwoUnitsHigh) {
  Harness h{{.screen = {.width = 1024, .height = 768}, .catalogue = std::make_shared<engine::Catalogue>()}};
  Object& o = h.world().create_object("UI Root");
  Object& cam_obj = h.world().create_object("Camera", &o);
  // The size is half the view's height, so going from 384 to 1 gives a view two units high.
  auto& cam = cam_obj.add<engine::ui::UiCamera>(engine::ui::UiCameraDesc{.orthographic_size = 384});
  auto& pixel = cam_obj.add<engine::ui::OrthoCamera>();
  o.add<MyUIRoot>();
  // Three frames with one logged line show that the warning is not repeated each frame.
  h.step(3);
  EXPECT_FALSE(pixel.enabled());
  EXPECT_FLOAT_EQ(cam.orthographic_size, 1);
  EXPECT_EQ(h.log_count("'Camera' carries an orthographic camera component"), 1u);
  EXPECT_EQ(h.log_lines().front().level, engine::LogLevel::Warning);

  // Without one, nothing is said.
  Harness quiet{{.catalogue = std::make_shared<engine::Catalogue>()}};
  quiet.world().create_object("UI Root").add<MyUIRoot>();
  quiet.step();
  EXPECT_TRUE(quiet.log_lines().empty());
}

}  // namespace

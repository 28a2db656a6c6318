/*
 * Checks the screen measures, touch record, flash timing and throw speed that Gen keeps for the
 * whole battle. Gen's state is static, so the fixture resets it before each test and adds a
 * Recorder that refreshes the touch record on every harness step. Tests that concern the screen
 * change the world's screen and then call Gen themselves, since no battle scene is loaded to do
 * it.
 */
#include "game/battle/gen.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/harness.h"

namespace {

using engine::testing::Harness;
using engine::testing::HarnessDesc;

// Runs Gen's record once per frame, as the battle controller does.
class Recorder final : public engine::Behaviour {
 public:
  void update() override { Gen::cursor_getpressed(); }
};

struct GenTest : ::testing::Test {
  Harness h{HarnessDesc{.catalogue = std::make_shared<engine::Catalogue>(), .install_systems = false}};
  void SetUp() override {
    Gen::Reset();
    h.world().create_object("rec").add<Recorder>();
  }
};

TEST_F(GenTest, MetricsOnTheLayoutScreen) {
  Gen::GenStart();
  EXPECT_FLOAT_EQ(Gen::RatioX, 1);
  EXPECT_FLOAT_EQ(Gen::RatioY, 1);
  // The split lies at 0.55 of the screen height: 768 x 0.55 = 422.4.
  EXPECT_NEAR(Gen::controlsplit, 422.4f, 1e-3f);
  EXPECT_TRUE(Gen::landscape);
  EXPECT_EQ(Gen::device, devicetype::Phone);
}

TEST_F(GenTest, RotatingReMeasuresOnTheNextFrame) {
  h.world().screen() = {.width = 768, .height = 1024};
  Gen::Startup();
  EXPECT_FALSE(Gen::landscape);
  h.world().screen() = {.width = 1024, .height = 768};
  Gen::PerFrame();
  EXPECT_TRUE(Gen::landscape);
  EXPECT_FALSE(Gen::CheckOrientation());
}

TEST_F(GenTest, DeviceClassByDiagonal) {
  // The diagonal is 2560 pixels, and 2560 / 264 gives about 9.697 inches.
  h.world().screen() = {.width = 2048, .height = 1536, .dpi = 264, .platform = engine::RuntimePlatform::IPhone};
  Gen::GenStart();  // 9.7 inches
  EXPECT_EQ(Gen::device, devicetype::Tablet);
  EXPECT_TRUE(h.logged("Getting device inches: 9.69"));
  // About 1304 pixels across the diagonal at 326 per inch: 4.0 inches, a phone.
  h.world().screen() = {.width = 1136, .height = 640, .dpi = 326, .platform = engine::RuntimePlatform::Android};
  Gen::GenStart();
  EXPECT_EQ(Gen::device, devicetype::Phone);
}

TEST_F(GenTest, TouchRecordAcrossATouchsFrames) {
  h.step();
  EXPECT_EQ(Gen::down, 0);
  EXPECT_EQ(Gen::cursor[0], glm::vec2(0, 0));
  // Finger id 7 still lands in slot 0: slots follow the order of the touches, not their ids.
  h.touch_begin(7, {100, 200});
  h.step();
  EXPECT_TRUE(Gen::presseddown[0]);
  EXPECT_FALSE(Gen::pressedup[0]);
  EXPECT_EQ(Gen::down, 1);
  EXPECT_EQ(Gen::cursor[0], glm::vec2(100, 200));
  EXPECT_EQ(Gen::cursor[1], glm::vec2(0, 0));
  h.touch_move(7, {110, 210});
  h.step();
  EXPECT_FALSE(Gen::presseddown[0]);
  EXPECT_EQ(Gen::down, 1);
  h.touch_end(7);
  // On the frame of release the finger no longer counts as down, but its last position stays
  // readable. One frame later the slot is back to zero.
  h.step();
  EXPECT_TRUE(Gen::pressedup[0]);
  EXPECT_EQ(Gen::down, 0);
  EXPECT_EQ(Gen::cursor[0], glm::vec2(110, 210));
  h.step();
  EXPECT_FALSE(Gen::pressedup[0]);
  EXPECT_EQ(Gen::cursor[0], glm::vec2(0, 0));
}

TEST_F(GenTest, FlashPhaseAlternatesEveryFifthOfASecond) {
  Gen::Startup();
  int flips = 0;
  bool last = Gen::flashphase;
  for (int i = 0; i < 120; ++i) {  // two seconds
    h.step();
    // Called after the step so that it sees the new time.
    Gen::PerFrame();
    if (Gen::flashphase != last) ++flips;
    last = Gen::flashphase;
  }
  // Two seconds at 0.2 s a phase make 10 flips; one more or less depends on where the first phase
  // began.
  EXPECT_NEAR(flips, 10, 1);
}

TEST_F(GenTest, BallisticVelAtEqualHeights) {
  glm::vec3 v = Gen::BallisticVel(glm::vec3(0, 0, 0), glm::vec3(0, 0, 40), 45);
  // The range formula for level ground, v = sqrt(d g / sin 2a): sqrt(40 x 9.81 / 1) is about
  // 19.81.
  float speed = std::sqrt(40.0f * 9.81f / std::sin(2 * 45 * 0.017453292f));
  EXPECT_NEAR(glm::length(v), speed, 1e-3f);
  EXPECT_NEAR(v.y, v.z, 1e-3f);  // raised by 45 degrees
  EXPECT_NEAR(v.x, 0, 1e-5f);
}

}  // namespace

#include "game/battle/submarine.h"

#include <gtest/gtest.h>

#include "engine/physics/body.h"
#include "engine/render/camera_component.h"
#include "engine/ui/ui.h"
#include "game/battle/score.h"
#include "tests/game/battle/battle_fixture.h"

namespace {

using battle_test::Battle;

int torpedoes(engine::World& w) {
  int n = 0;
  for (auto& o : w.objects())
    if (o->name() == "Tigerfish" && !o->destroy_pending()) ++n;
  return n;
}

// A point of the sea surface well inside the torpedo area.
constexpr glm::vec2 k_sea{600, 250};

struct SubTest : ::testing::Test {
  Battle b;
  void SetUp() override { b.clear_ships(); }
  void hold(glm::vec2 at, int finger = 1) { b.h.touch_begin(finger, at); }
};

TEST_F(SubTest, TheLimitOnlyAimsAndTheNextLeavesWhenOneIsGoneAndTheIntervalPassed) {
  hold(k_sea);
  b.play(2);  // a held finger fires whenever it may
  ASSERT_EQ(Sub::TorpedosInPlay, Sub::MaxTorpedos);
  EXPECT_EQ(torpedoes(b.h.world()), 3);
  EXPECT_EQ(b.h.world().find("TorpedohudCount")->get<engine::ui::Label>()->text(), "0");
  b.play(1);
  EXPECT_EQ(Sub::TorpedosInPlay, Sub::MaxTorpedos);
  Sub::removetorpedo();
  EXPECT_EQ(b.h.world().find("TorpedohudCount")->get<engine::ui::Label>()->text(), "1");
  b.play(1.0f / 60);
  EXPECT_EQ(Sub::TorpedosInPlay, Sub::MaxTorpedos);  // launched at once: the last was long ago
}

TEST_F(SubTest, NeverTwoLaunchesCloserThanTheIntervalWithSeveralFingers) {
  hold(k_sea, 1);
  hold(k_sea + glm::vec2(40, 0), 2);
  hold(k_sea + glm::vec2(-40, 10), 3);
  b.play(0.39f);
  EXPECT_EQ(Sub::TorpedosInPlay, 1);
  b.play(0.03f);
  EXPECT_EQ(Sub::TorpedosInPlay, 2);
}

TEST_F(SubTest, ATouchAboveTheSplitEarlierInTheListStopsFiring) {
  hold({500, Gen::controlsplit + 50}, 1);
  b.h.step();
  hold(k_sea, 2);
  b.play(1);
  EXPECT_EQ(Sub::TorpedosInPlay, 0);
  b.h.touch_end(1);
  b.play(0.1f);
  EXPECT_EQ(Sub::TorpedosInPlay, 1);
}

TEST_F(SubTest, TouchesOnTheMineAndHealthButtonsNeverFire) {
  auto& sub = *b.h.world().find("Sub")->get<Sub>();
  ASSERT_GT(sub.HealthButtonRect.width, 0);
  glm::vec2 health{sub.HealthButtonRect.x + 10, sub.HealthButtonRect.y + 10};
  glm::vec2 mine{sub.MineButtonRect.x + sub.MineButtonRect.width - 5, sub.MineButtonRect.y + 5};
  EXPECT_LT(health.x, 200);  // bottom left corner of the screen
  EXPECT_GT(mine.x, 800);
  hold(health, 1);
  hold(mine, 2);
  b.play(1);
  EXPECT_EQ(Sub::TorpedosInPlay, 0);
}

// From 1024 x 768 to 1600 x 900 the split rises from 422.4 to 495 pixels and the buttons grow
// with the stretched layout.
TEST_F(SubTest, AfterTheWindowGrowsTheSplitAndTheButtonsFollowIt) {
  b.h.world().screen().width = 1600;
  b.h.world().screen().height = 900;
  Gen::PerFrame();  // the boot object's call, each frame
  b.h.step();
  EXPECT_NEAR(Gen::controlsplit, 495.0f, 1e-3f);
  hold({150, 130}, 1);  // on the health button now, beside where it was
  b.play(1);
  EXPECT_EQ(Sub::TorpedosInPlay, 0);
  b.h.touch_end(1);
  hold({800, 450}, 2);  // above the old split, below the new one
  b.play(0.1f);
  EXPECT_EQ(Sub::TorpedosInPlay, 1);
}

TEST_F(SubTest, AimingTurnsTheArrowTowardsTheSeaPointAndTheLaunchAlongIt) {
  auto& sub = *b.h.world().find("Sub")->get<Sub>();
  engine::Object* arrow = b.h.world().find("arrow");
  glm::vec2 px{800, 300};
  sub.do_arrow_rotation(px.x, px.y);
  auto* cam = engine::main_camera(b.h.world());
  engine::math::Ray ray = cam->screen_point_to_ray(px);
  glm::vec3 q = ray.point(*sub.WaterPlane.raycast(ray));
  glm::vec3 to_q = q - arrow->transform().position();
  to_q.y = 0;
  glm::vec3 launch = sub.rot * glm::vec3(1, 0, 0);  // the torpedo is pushed along its right axis
  EXPECT_GT(glm::dot(glm::normalize(glm::vec3(launch.x, 0, launch.z)), glm::normalize(to_q)), 0.999f);
  EXPECT_LT(glm::dot(arrow->transform().forward(), glm::normalize(q - arrow->transform().position())), -0.99f);
}

TEST_F(SubTest, KeyboardAimWhenTheControllerSwitchIsOn) {
  Game::iCadeWanted = true;
  auto& sub = *b.h.world().find("Sub")->get<Sub>();
  b.h.key_down(engine::Key::X);
  b.play(1);
  EXPECT_NEAR(sub.icade_angle, 60, 1e-3);  // clamped
  b.h.key_up(engine::Key::X);
  b.h.key_down(engine::Key::Z);
  b.play(0.5f);
  EXPECT_NEAR(sub.icade_angle, 20, 0.5);
  b.h.key_up(engine::Key::Z);
  b.h.key_down(engine::Key::Space);
  b.play(0.1f);
  EXPECT_EQ(Sub::TorpedosInPlay, 1);
  glm::vec3 launch = sub.rot * glm::vec3(1, 0, 0);
  // Pushed the way the arrow points: yaw angle from straight ahead.
  EXPECT_NEAR(launch.x, std::sin(glm::radians(sub.icade_angle)), 1e-3);
  EXPECT_NEAR(launch.z, std::cos(glm::radians(sub.icade_angle)), 1e-3);
}

TEST(SubStart, MaxTorpedosByMode) {
  {
    Battle classic("gamescene");
    EXPECT_EQ(Sub::MaxTorpedos, 3);
  }
  Battle mayhem("gamesceneMayhem");
  EXPECT_EQ(Sub::MaxTorpedos, 5);
  EXPECT_EQ(mayhem.h.world().find("TorpedohudCount")->get<engine::ui::Label>()->text(), "5");
}

}  // namespace

namespace {

TEST_F(SubTest, AStruckTorpedoShowsAShipExplosionForFiveSecondsAndFreesItsPlace) {
  hold(k_sea);
  b.play(0.05f);
  b.h.touch_end(1);
  b.h.step();
  ASSERT_EQ(Sub::TorpedosInPlay, 1);
  engine::Object* torp = b.h.world().find("Tigerfish");
  ASSERT_NE(torp, nullptr);
  engine::Ref<engine::Object> torp_ref(torp);
  glm::vec3 at = torp->transform().position();
  torp->get<Torpedo>()->on_contact(engine::Contact{});
  torp->get<Torpedo>()->on_contact(engine::Contact{});  // a second hull in the same step
  EXPECT_EQ(Sub::TorpedosInPlay, 0);
  EXPECT_EQ(b.h.world().find("TorpedohudCount")->get<engine::ui::Label>()->text(), "3");
  b.h.step();
  EXPECT_FALSE(torp_ref);
  engine::Object* blast = nullptr;
  for (engine::Transform* c : b.h.world().find("PoolManager")->transform().children())
    if (c->object().name() == "ShipExplosion" && c->object().active_self()) blast = &c->object();
  ASSERT_NE(blast, nullptr);
  EXPECT_LT(glm::distance(blast->transform().position(), at), 0.5f);
  b.play(4.9f);
  EXPECT_TRUE(blast->active_self());
  b.play(0.2f);
  EXPECT_FALSE(blast->active_self());
}

TEST_F(SubTest, TorpedoLeavesPlayPastTheFarthestLaneOrAfterSevenSeconds) {
  hold(k_sea);
  b.play(0.05f);
  b.h.touch_end(1);
  b.h.step();
  engine::Ref<engine::Object> torp(b.h.world().find("Tigerfish"));
  ASSERT_TRUE(torp);
  torp->transform().set_position({0, -1, 221});
  b.h.step(2);
  EXPECT_FALSE(torp);
  EXPECT_EQ(Sub::TorpedosInPlay, 0);

  // One that meets nothing and is held short of the lanes runs out at 7 s, without a blast.
  b.game().nexttime = 1e9f;  // an empty sea
  b.clear_ships();
  b.h.step_seconds(0.5f);  // the launch interval
  hold(k_sea);
  b.h.step();
  b.h.touch_end(1);
  b.h.step();
  torp = engine::Ref<engine::Object>(b.h.world().find("Tigerfish"));
  ASSERT_TRUE(torp);
  double launched = b.h.world().clock().time();
  b.h.step(3);  // its push has acted
  auto* body = torp->get<engine::Body>();
  ASSERT_NE(body, nullptr);
  body->set_velocity({0, 0, 0});
  while (b.h.world().clock().time() - launched < 6.95) b.h.step();
  ASSERT_TRUE(torp);
  EXPECT_EQ(Sub::TorpedosInPlay, 1);
  b.h.step(6);
  EXPECT_FALSE(torp);
  EXPECT_EQ(Sub::TorpedosInPlay, 0);
  for (engine::Transform* c : b.h.world().find("PoolManager")->transform().children())
    EXPECT_FALSE(c->object().name() == "ShipExplosion" && c->object().active_self());
}

}  // namespace

namespace {

TEST_F(SubTest, ALaunchedTorpedoRunsAlongTheArrowAtTheSurface) {
  hold({800, 250});
  b.play(0.05f);
  b.h.touch_end(1);
  b.h.step();
  engine::Object* torp = b.h.world().find("Tigerfish");
  ASSERT_NE(torp, nullptr);
  auto& sub = *b.h.world().find("Sub")->get<Sub>();
  glm::vec3 heading = sub.rot * glm::vec3(1, 0, 0);
  glm::vec3 from = torp->transform().position();
  b.play(1);
  glm::vec3 moved = torp->transform().position() - from;
  EXPECT_GT(glm::length(moved), 30);  // 2300 pushed once through a mass of 1 over one 0.02 s step
  EXPECT_GT(glm::dot(glm::normalize(moved), heading), 0.99f);
  EXPECT_NEAR(moved.y, 0, 0.01f);
}

}  // namespace

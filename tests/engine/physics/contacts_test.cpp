/*
 * Checks which touches are reported, to whom and how often, for solid contacts and for trigger
 * volumes. Journals attached to the objects turn each event into a text line, so comparing whole
 * logs catches repeated and stray events as well as missing ones. Objects are dropped or moved by
 * code, the harness steps, and the logs of both sides are read. Several tests destroy, deactivate
 * or strip objects during or between steps, and use Refs to see what is left.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

using engine::BoxCollider;
using engine::BoxColliderDesc;

TEST_F(PhysicsTest, AContactReachesBothSidesOncePerTouch) {
  Object& floor = ground(5);
  auto& floor_log = floor.add<Journal>();
  Object& b = ball("ball", {0, 3, 0}, 2);
  auto& ball_log = b.add<Journal>();

  h.step_seconds(3);  // falls, lands, rests
  // The ball rests on the floor for most of the three seconds, yet the log holds a single line: a
  // lasting touch is told when it begins, not on later steps.
  EXPECT_EQ(ball_log.lines, (std::vector<std::string>{"contact ground layer 5 tag Ground"}));
  EXPECT_EQ(floor_log.lines, (std::vector<std::string>{"contact ball layer 2 tag Ball"}));
  EXPECT_NEAR(b.transform().position().y, 0.5f, 0.05f);
  // Normals point from the other side towards the one told.
  EXPECT_NEAR(ball_log.last.normal.y, 1.0f, 1e-3f);
  EXPECT_NEAR(floor_log.last.normal.y, -1.0f, 1e-3f);
  ASSERT_GE(ball_log.last.point_count, 1);
  EXPECT_NEAR(ball_log.last.points[0].point.y, 0.0f, 0.1f);  // caught within a step's fall
  // It hit the floor going down.
  EXPECT_LT(ball_log.last.relative_velocity.y, -3.0f);
  EXPECT_GT(floor_log.last.relative_velocity.y, 3.0f);

  // Picked up by code and dropped again: a second touch.
  b.transform().set_position({0, 3, 0});
  b.get<engine::Body>()->set_velocity({0, 0, 0});
  h.step_seconds(3);
  // Lifting the ball away ended the first touch, so the second landing counts as a new one.
  EXPECT_EQ(ball_log.count("contact ground"), 2);
  EXPECT_EQ(floor_log.count("contact ball"), 2);
}

TEST_F(PhysicsTest, LayersThatDoNotCollideNeverMeet) {
  // The setting has no direction: it is made for (3, 5) and read back as (5, 3).
  physics.set_layer_collision(3, 5, false);
  EXPECT_FALSE(physics.layers_collide(5, 3));
  EXPECT_TRUE(physics.layers_collide(3, 3));
  Object& floor = ground(5);
  auto& floor_log = floor.add<Journal>();
  Object& ghost = ball("ghost", {-5, 3, 0}, 3);
  auto& ghost_log = ghost.add<Journal>();
  Object& solid = ball("solid", {5, 3, 0}, 0);
  // The zone lies below the floor on the same layer, so the ghost falls through both and shows
  // that the layer rule covers triggers as well as solid colliders.
  Object& zone = make("zone", {-5, -3, 0}, 5);
  zone.add<BoxCollider>(BoxColliderDesc{.size = {4, 2, 4}, .is_trigger = true});
  auto& zone_log = zone.add<Journal>();

  h.step_seconds(2);
  EXPECT_LT(ghost.transform().position().y, -5.0f);  // fell through the floor and the zone
  EXPECT_NEAR(solid.transform().position().y, 0.5f, 0.05f);
  EXPECT_TRUE(ghost_log.lines.empty());
  EXPECT_TRUE(zone_log.lines.empty());
  EXPECT_EQ(floor_log.lines, (std::vector<std::string>{"contact solid layer 0 tag Ball"}));

  // Content can change its mind.
  physics.set_layer_collision(3, 5, true);
  ghost.transform().set_position({-5, 3, 0});
  // The ghost has been falling for two seconds, so its speed is cleared to make the second drop
  // start from rest like the first.
  ghost.get<engine::Body>()->set_velocity({0, 0, 0});
  h.step_seconds(2);
  EXPECT_EQ(floor_log.count("contact ghost"), 1);
}

TEST_F(PhysicsTest, OutOfRangeLayerSettingsAreRefusedWithAReason) {
  physics.set_layer_collision(40, 2, false);
  EXPECT_TRUE(h.logged("physics: set_layer_collision(40, 2): layers run 0..31; ignored"));
  Object& floor = ground();
  auto& floor_log = floor.add<Journal>();
  // The object itself is still created on layer 40; physics keeps it out of every pair, so it
  // drops past the ground without a contact.
  ball("lost", {0, 3, 0}, 40);
  h.step_seconds(2);
  EXPECT_TRUE(floor_log.lines.empty());
  EXPECT_TRUE(h.logged("physics: 'lost' is on layer 40; layers run 0..31, so it touches nothing"));
}

// Something moved by code passes through a static trigger volume.
struct TriggerCase {
  const char* what;
  bool body;          // the mover has a kinematic body
  bool mover_trigger; // the mover's own collider is a trigger too
  int passes_heard;   // enter/exit pairs each side hears
};
void PrintTo(const TriggerCase& c, std::ostream* os) { *os << c.what; }

class TriggerPass : public PhysicsTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(TriggerPass, EnterAndExitComeOncePerPass) {
  const TriggerCase& tc = GetParam();
  Object& zone = make("zone", {0, 0, 0}, 0, "Zone");
  zone.add<BoxCollider>(BoxColliderDesc{.size = {4, 4, 4}, .is_trigger = true});
  auto& zone_log = zone.add<Journal>();
  Object& mover = make("torpedo", {-10, 0, 0}, 10, "RetroTorpedo");
  if (tc.body) mover.add<engine::Body>(engine::BodyDesc{.is_kinematic = true});
  mover.add<engine::SphereCollider>(engine::SphereColliderDesc{.radius = 0.5f, .is_trigger = tc.mover_trigger});
  auto& mover_log = mover.add<Journal>();

  for (int pass = 0; pass < 2; ++pass) {
    // Steps of 0.5 are exact in binary, so the loop does reach 10. The mover has a radius of 0.5
    // and the zone a half width of 2, so they overlap between about -2.5 and 2.5, and both ends of
    // the path are clear of the zone.
    for (float x = -10; x <= 10; x += 0.5f) {
      mover.transform().set_position({x, 0, 0});
      h.step();
    }
    // This jump takes the mover from one side of the zone to the other in one step. It must not be
    // heard as a pass, or the counts below would be too high.
    mover.transform().set_position({-10, 0, 0});
    h.step();
  }
  std::vector<std::string> zone_heard, mover_heard;
  for (int i = 0; i < tc.passes_heard; ++i) {
    // Two passes should give four lines on each side: enter, exit, enter, exit.
    zone_heard.insert(zone_heard.end(), {"enter torpedo tag RetroTorpedo", "exit torpedo tag RetroTorpedo"});
    mover_heard.insert(mover_heard.end(), {"enter zone tag Zone", "exit zone tag Zone"});
  }
  EXPECT_EQ(zone_log.lines, zone_heard) << tc.what;
  EXPECT_EQ(mover_log.lines, mover_heard) << tc.what;
}

// Test names must be unique and free of spaces and punctuation, so they are built from the two
// flags and not from the descriptive text.
INSTANTIATE_TEST_SUITE_P(
    Movers, TriggerPass,
    ::testing::Values(TriggerCase{"kinematic body, solid collider", true, false, 2},
                      TriggerCase{"kinematic body, trigger collider", true, true, 2},
                      // Two static colliders never touch: a mover needs a body.
                      TriggerCase{"no body", false, false, 0}),
    [](const auto& info) { return std::string(info.param.body ? "Kinematic" : "Static") +
                                  (info.param.mover_trigger ? "Trigger" : "Solid"); });

TEST_F(PhysicsTest, TheStruckSideStillHearsAHitterThatBlewItselfUp) {
  Object& floor = ground();
  auto& floor_log = floor.add<Journal>();
  Object& torpedo = ball("torpedo", {0, 2, 0}, 10);
  auto& torpedo_log = torpedo.add<Journal>();
  torpedo_log.on_hit = [&](const engine::Contact&) {
    torpedo.remove(*torpedo.get<engine::Body>());  // components going in the middle of the events
    torpedo_log.destroy(torpedo);
  };
  // The Ref turns false when the torpedo is gone, while the plain reference must not be used after
  // that point.
  Ref<Object> gone(torpedo);
  h.step_seconds(2);
  EXPECT_FALSE(gone);
  EXPECT_EQ(floor_log.lines, (std::vector<std::string>{"contact torpedo layer 10 tag Ball"}));
  h.step_seconds(1);
  EXPECT_EQ(floor_log.lines.size(), 1u);
}

TEST_F(PhysicsTest, APairThatDestroysEachOtherIsClean) {
  Object& a = ball("a", {0, 3, 0});
  Object& b = ball("b", {0, 0.5f, 0});
  b.get<engine::Body>()->set_use_gravity(false);
  // Being kinematic, b hangs still at 0.5 while a falls onto it.
  b.get<engine::Body>()->set_kinematic(true);
  auto& la = a.add<Journal>();
  auto& lb = b.add<Journal>();
  la.on_hit = [&](const engine::Contact& c) { la.destroy(c.other); };
  lb.on_hit = [&](const engine::Contact& c) { lb.destroy(c.other); };
  Ref<Object> ra(a), rb(b);
  h.step_seconds(2);
  // Whoever heard first destroyed the other, who then heard nothing.
  EXPECT_NE(static_cast<bool>(ra), static_cast<bool>(rb));
  // One of the two journals has been destroyed with its object, so only the one whose Ref still
  // holds may be read.
  Journal& survivor = ra ? la : lb;
  EXPECT_EQ(survivor.lines.size(), 1u);
}

TEST_F(PhysicsTest, NothingReachesAnObjectGoneBeforeTheStep) {
  // Destroyed and deactivated in fixed_update, just before they would touch down.
  struct Quitter final : engine::Behaviour {
    bool deactivate = false;
    void fixed_update() override {
      // The balls touch down at a height of 0.5 and fall by about 0.14 a step there, so a limit of
      // 0.75 is sure to be met at least one step before contact.
      if (transform().position().y > 0.75f) return;
      if (deactivate) object().set_active(false);
      else destroy(object());
    }
  };
  Object& floor = ground();
  auto& floor_log = floor.add<Journal>();
  Object& d = ball("destroyed", {-2, 3, 0});
  std::vector<std::string> d_heard;
  // The lines go into a vector outside the object, since a journal destroyed with its owner could
  // not be read afterwards.
  d.add<Journal>(&d_heard);
  d.add<Quitter>();
  Object& o = ball("deactivated", {2, 3, 0});
  o.add<Quitter>().deactivate = true;
  auto& o_log = o.add<Journal>();
  // Several steps a frame, so the destroyed one would still be simulated after quitting.
  for (int i = 0; i < 20; ++i) w.frame(0.1f);
  EXPECT_TRUE(floor_log.lines.empty());
  EXPECT_TRUE(d_heard.empty());
  EXPECT_TRUE(o_log.lines.empty());
  EXPECT_FALSE(o.active_self());
}

TEST_F(PhysicsTest, APooledBodyComesBackAtRestAndTouchesAfresh) {
  Object& floor = ground();
  auto& floor_log = floor.add<Journal>();
  Object& b = ball("shell", {0, 0.5f, 0});
  h.step_seconds(1);
  ASSERT_EQ(floor_log.count("contact shell"), 1);

  b.set_active(false);
  b.transform().set_position({0, 5, 0});
  h.step_seconds(1);
  EXPECT_FALSE(b.get<engine::Body>()->simulated());
  EXPECT_EQ(b.transform().position(), glm::vec3(0, 5, 0));  // parked, not falling

  b.transform().set_position({0, 0.5f, 0});
  b.set_active(true);
  EXPECT_TRUE(b.get<engine::Body>()->simulated());
  EXPECT_EQ(b.get<engine::Body>()->velocity(), glm::vec3(0));
  h.step();
  // The shell returns to the very spot where it was touching before, and a single step reports a
  // new contact: deactivating it made physics forget the old touch.
  EXPECT_EQ(floor_log.count("contact shell"), 2);
}

TEST_F(PhysicsTest, CollidersOnChildrenMakeOneBody) {
  Object& floor = ground();
  auto& floor_log = floor.add<Journal>();
  Object& plane = make("zero", {0, 3, 0}, 0, "Aircraft");
  plane.add<engine::Body>(engine::BodyDesc{.mass = 4});
  auto& plane_log = plane.add<Journal>();
  for (float x : {-2.0f, 2.0f}) {
    Object& wing = w.create_object(x < 0 ? "left" : "right", &plane);
    wing.transform().set_local_position({x, 0, 0});
    wing.add<BoxCollider>(BoxColliderDesc{.size = {2, 0.2f, 1}});
  }
  EXPECT_EQ(plane.find_child("left")->get<BoxCollider>()->attached_body(), plane.get<engine::Body>());
  // Equal wings at -2 and 2 balance out, which puts the centre of mass at the parent's origin.
  EXPECT_EQ(plane.get<engine::Body>()->center_of_mass(), glm::vec3(0));
  h.step_seconds(2);
  // Both wings reach the ground, yet there is one contact and it names the parent: touches are
  // gathered by body, not by collider.
  EXPECT_EQ(floor_log.lines, (std::vector<std::string>{"contact zero layer 0 tag Aircraft"}));
  EXPECT_EQ(plane_log.lines, (std::vector<std::string>{"contact ground layer 0 tag Ground"}));
  // The wings are 0.2 thick, so the plane comes to rest with its centre at half of that.
  EXPECT_NEAR(plane.transform().position().y, 0.1f, 0.05f);
  EXPECT_NEAR(plane.find_child("right")->transform().position().x, 2.0f, 0.05f);

  // Taking the body away leaves the wings as static colliders where they are.
  plane.remove(*plane.get<engine::Body>());
  h.step();
  EXPECT_EQ(plane.find_child("left")->get<BoxCollider>()->attached_body(), nullptr);
  auto hit = physics.raycast({{-2, 5, 0}, {0, -1, 0}});
  ASSERT_TRUE(hit);
  // The ray names the child that holds the collider, not its parent.
  EXPECT_EQ(hit->object.get(), plane.find_child("left"));
}

TEST_F(PhysicsTest, ObjectsDestroyedWhileTouchingLeaveCleanly) {
  Object& floor = ground();
  floor.add<Journal>();
  std::vector<Ref<Object>> balls;
  // A spacing of 1.5 leaves half a unit between neighbouring balls, so each of them touches the
  // floor and nothing else.
  for (int i = 0; i < 6; ++i) balls.emplace_back(ball(cat_n("b", i), {i * 1.5f, 0.5f, 0}));
  h.step_seconds(0.5f);
  // A world-ending variety: whole objects, single components, a parent with a body's collider child.
  w.destroy(*balls[0]);
  // This leaves a body without a collider, and the next line a collider without a body; both lose
  // their touch with the floor in a different way.
  balls[1]->remove(*balls[1]->get<engine::SphereCollider>());
  balls[2]->remove(*balls[2]->get<engine::Body>());
  balls[3]->set_active(false);
  Object& child = w.create_object("child", balls[4].get());
  child.add<engine::SphereCollider>();
  // Destroying the parent takes the new child with it, collider included, before the child has
  // been through a step.
  w.destroy(*balls[4]);
  h.step_seconds(0.5f);
  // The last ball has been at rest on the floor, so it has to start moving again when its support
  // goes. Half a second of falling takes it about 1.2 units down, from 0.5 to below zero.
  w.destroy(floor);
  h.step_seconds(0.5f);
  EXPECT_FALSE(balls[0]);
  EXPECT_FALSE(balls[4]);
  EXPECT_LT(balls[5]->transform().position().y, 0.0f);  // the floor went; it falls
}

}  // namespace
}  // namespace physics_test

/*
 * Checks how bodies move under forces, gravity, drag and code by comparing the simulated state
 * with values worked out from the step length. The tests make objects through the physics fixture,
 * set forces, velocities or transforms, advance the harness by steps or seconds and then read the
 * body back. Two suites run one test over a table of force modes or throws. Where touches matter,
 * a Journal on the object records them as text lines. The determinism test stands apart: it builds
 * its own world twice and compares the results.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/rotation.h"
#include "tests/engine/physics/physics_fixture.h"
#include "tests/support/case_name.h"

namespace physics_test {
namespace {

using engine::Body;
using engine::BodyDesc;
using engine::ForceMode;
using engine::Freeze;

// Expected values are written in terms of the step, 0.02 seconds, because a force acts for one
// whole step at a time.
constexpr float k_dt = engine::Clock::k_fixed_step;

// The tolerance holds for each axis by itself, so the distance between the two points may be
// somewhat larger than tol.
void expect_near(const glm::vec3& got, const glm::vec3& want, float tol, const char* what = "") {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

struct ForceCase {
  const char* what;  // the mode
  ForceMode mode;
  float at_once;     // speed right after the call
  float after_step;  // speed after one fixed step
};
// GoogleTest finds this through the argument's namespace and prints the case name in failure
// messages, so it has to live beside the type.
void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.what; }

class ForceModes : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModes, ChangeTheVelocityAsTheirModeSays) {
  const ForceCase& fc = GetParam();
  Object& shell = make("shell", {0, 10, 0});
  // A mass of 2 separates the modes that divide by mass from those that ignore it, and with
  // gravity off the velocity comes from the call alone.
  Body& body = shell.add<Body>(BodyDesc{.mass = 2, .use_gravity = false});
  shell.add<engine::SphereCollider>();
  const glm::vec3 dir = glm::normalize(glm::vec3(0.3f, 0.12f, -1.0f));
  body.add_force(dir * 4100.0f, fc.mode);
  expect_near(body.velocity(), dir * fc.at_once, 1e-3f, "at once");
  h.step();
  expect_near(body.velocity(), dir * fc.after_step, 1e-3f, "after a step");
  // A force that stayed on would double the speed in this second step: 82 instead of 41 in the
  // Force case.
  h.step();
  expect_near(body.velocity(), dir * fc.after_step, 1e-3f, "forces last one step");
}

// With a step of 0.02, Force gives 4100 * 0.02 / 2 = 41 and Acceleration 4100 * 0.02 = 82, both
// after the step. Impulse gives 4100 / 2 = 2050 and VelocityChange 4100, both at once and
// unchanged by the step.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModes,
                         ::testing::Values(ForceCase{"force", ForceMode::Force, 0, 4100 * k_dt / 2},
                                           ForceCase{"acceleration", ForceMode::Acceleration, 0, 4100 * k_dt},
                                           ForceCase{"impulse", ForceMode::Impulse, 4100.0f / 2, 4100.0f / 2},
                                           ForceCase{"velocity change", ForceMode::VelocityChange, 4100, 4100}),
                         engine::testing::NamedByWhat{});

// The launch velocity that carries a body from `from` to `target` at an elevation of `degrees`.
glm::vec3 ballistic_velocity(const glm::vec3& from, const glm::vec3& target, float degrees, float g) {
  glm::vec3 flat = target - from;
  float h = flat.y;
  flat.y = 0;
  float d = glm::length(flat);
  float a = glm::radians(degrees);
  // This is the arc h = d tan a - g d² / (2 v² cos² a) solved for v. It needs a target below the
  // line of launch, d tan a > h, or the root has no real value. For the mine, d is about 130.6, h
  // is -8 and the angle 20 degrees, which gives a speed near 41.3 and a flight of about 3.4
  // seconds.
  float speed = std::sqrt(g * d * d / (2 * std::cos(a) * std::cos(a) * (d * std::tan(a) - h)));
  // flat / d is the horizontal unit direction, so a target straight above or below the start would
  // divide by zero.
  return speed * (std::cos(a) * flat / d + glm::vec3(0, std::sin(a), 0));
}

struct ThrowCase {
  const char* what;
  glm::vec3 from, target;
  float degrees;
  glm::vec3 gravity;
};
void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.what; }

class Throws : public PhysicsTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(Throws, LandOnTheirTarget) {
  const ThrowCase& tc = GetParam();
  // Gravity must be set first, because the launch speed below is worked out from its length.
  // Taking the length as g assumes that gravity points straight down.
  physics.set_gravity(tc.gravity);
  Object& target = make("target", tc.target, 0, "Target");
  // As a trigger the target does not deflect the shot, so the path can be measured right through
  // it.
  target.add<engine::SphereCollider>(engine::SphereColliderDesc{.radius = 1, .is_trigger = true});
  auto& target_log = target.add<Journal>();
  Object& shot = ball("shot", tc.from, 0, 0.25f);
  shot.get<Body>()->set_velocity(ballistic_velocity(tc.from, tc.target, tc.degrees, glm::length(physics.gravity())));

  // Where the path crosses the target's distance, between the two steps either side of it.
  auto flat = [&](const glm::vec3& p) { return glm::length(glm::vec2(p.x - tc.from.x, p.z - tc.from.z)); };
  const float reach = flat(tc.target);
  glm::vec3 before = shot.transform().position();
  bool crossed = false;
  for (int i = 0; i < 600 && !crossed; ++i) {
    h.step();
    glm::vec3 now = shot.transform().position();
    if (flat(now) >= reach) {
      // The last position was short of the reach and this one is not, so the divisor is above
      // zero. With 99 before, 101 now and a reach of 100.5, t is 0.75.
      float t = (reach - flat(before)) / (flat(now) - flat(before));
      // A fixed-step integrator runs g * t * step / 2 below the exact arc: a third of a unit
      // over a throw of three seconds.
      expect_near(before + (now - before) * t, tc.target, 0.5f, tc.what);
      crossed = true;
    }
    before = now;
  }
  EXPECT_TRUE(crossed) << tc.what;
  // The loop stops at the crossing, with the shot still inside the target, so the log holds an
  // enter and no exit.
  EXPECT_EQ(target_log.lines, (std::vector<std::string>{"enter shot tag Ball"})) << tc.what;
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, Throws,
    ::testing::Values(ThrowCase{"depth charge from a far ship", {25, 2, 120}, {0, 6, 20}, 9, {0, -9.81f, 0}},
                      ThrowCase{"mine onto a lane", {0, 8, 20}, {12, 0, 150}, 20, {0, -9.81f, 0}},
                      ThrowCase{"under heavier gravity", {-30, 1, 80}, {0, 6, 20}, 15, {0, -20, 0}}),
    engine::testing::NamedByWhat{});

TEST_F(PhysicsTest, TimeScaleZeroFreezesBodies) {
  Object& b = ball("crate", {0, 50, 0});
  b.get<Body>()->set_angular_velocity({0, 2, 0});
  h.step_seconds(0.5f);
  glm::vec3 pos = b.transform().position();
  glm::quat rot = b.transform().rotation();
  glm::vec3 vel = b.get<Body>()->velocity();
  // Half a second of falling gives about -4.9, which shows that the body was really moving when
  // time stopped.
  ASSERT_LT(vel.y, -4.0f);

  w.clock().set_time_scale(0);
  h.step_seconds(1);
  // Exact equality is meant here: with no time passing, nothing may be integrated, not even by a
  // rounding error.
  EXPECT_EQ(b.transform().position(), pos);
  EXPECT_EQ(b.transform().rotation(), rot);
  EXPECT_EQ(b.get<Body>()->velocity(), vel);

  w.clock().set_time_scale(1);
  h.step_seconds(0.2f);
  // The kept speed of about 4.9 carries the body some 1.2 units in 0.2 seconds. Had the freeze
  // lost the velocity, it would fall only about 0.2 and fail this check.
  EXPECT_LT(b.transform().position().y, pos.y - 1.0f);
}

TEST_F(PhysicsTest, GravityCanBeTurnedOffPerBody) {
  Object& a = ball("floating", {0, 10, 0});
  a.get<Body>()->set_use_gravity(false);
  Object& b = ball("falling", {5, 10, 0});
  h.step_seconds(1);
  EXPECT_EQ(a.transform().position(), glm::vec3(0, 10, 0));
  EXPECT_NEAR(b.get<Body>()->velocity().y, -9.81f, 0.01f);
  a.get<Body>()->set_use_gravity(true);
  h.step_seconds(1);
  // The second spent floating leaves nothing to catch up on: the fall starts from rest when
  // gravity is switched on.
  EXPECT_NEAR(a.get<Body>()->velocity().y, -9.81f, 0.01f);
}

TEST_F(PhysicsTest, AFrozenBodyFollowsCodeAndFallsWhenFreed) {
  Object& zero = make("zero", {0, 20, 100}, 0, "Aircraft");
  Body& body = zero.add<Body>(BodyDesc{.mass = 2, .freeze = Freeze::All});
  zero.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = {6, 1, 4}});
  auto& thrust = zero.add<engine::ConstantForce>();
  // The offset makes a push at the object's origin turn the body as well as move it, which the
  // tumbling check further down relies on.
  body.set_center_of_mass({1, 0, 3});

  // Flown along its path by code: it is where the code puts it, whatever gravity says.
  glm::vec3 p;
  glm::quat q;
  for (int i = 0; i < 40; ++i) {
    p = {i * 0.5f, 20, 100 - i * 0.25f};
    q = engine::math::euler(0, i * 3.0f, 0);
    zero.transform().set_position(p);
    zero.transform().set_rotation(q);
    h.step();
    expect_near(zero.transform().position(), p, 1e-4f);
  }
  // Moving a frozen body through its transform does not build up a velocity, so it starts from
  // rest when freed.
  EXPECT_EQ(body.velocity(), glm::vec3(0));
  EXPECT_EQ(body.angular_velocity(), glm::vec3(0));
  expect_near(body.world_center_of_mass(), p + q * glm::vec3(1, 0, 3), 1e-4f);

  // A blast too far away does nothing.
  body.set_freeze(Freeze::None);
  // The blast is 5 units away with a radius of 2. The final argument lowers the centre of the
  // blast, which adds lift to the push.
  body.add_explosion_force(100, p + glm::vec3(5, 0, 0), 2, 2);
  EXPECT_EQ(body.velocity(), glm::vec3(0));

  // Shot down: freed, blown up from just behind, and dragged down.
  body.add_explosion_force(100, p - glm::vec3(1, 0, 0), 2, 2);
  thrust.set_force({0, -20, 0});
  h.step();
  // Half strength at half the radius, along (1, 2, 0) from the lowered centre, for one step.
  glm::vec3 blast = glm::normalize(glm::vec3(1, 2, 0)) * (50 * k_dt / 2);
  // The blast adds 50 * 0.02 / 2 = 0.5 units a second, of which about 0.45 is upward. Gravity and
  // the pull of 20 on a mass of 2 take off 19.81 * 0.02, about 0.4, so the body still rises
  // slightly after this step.
  expect_near(body.velocity(), blast + glm::vec3(0, (-9.81f - 20.0f / 2) * k_dt, 0), 1e-3f);
  // It acts at the object's origin, off the centre of mass, so the wreck tumbles.
  EXPECT_GT(glm::length(body.angular_velocity()), 0.01f);

  float y = zero.transform().position().y;
  h.step_seconds(1);
  // The constant force keeps acting, unlike the blast, so the fall is near 9.9 units against 4.9
  // for gravity alone. The bound of about 6.9 lies between the two.
  float fallen = y - zero.transform().position().y;
  // More than gravity alone would manage in that second.
  EXPECT_GT(fallen, 0.5f * 9.81f + 2.0f);
}

TEST_F(PhysicsTest, AConstantForceCarriesAMissileAlongItsFacing) {
  Object& missile = make("AT4Shell", {0, 6, 120});
  // Facing -z turns the relative force (0, 0, 30) into a world force along -z. At mass 1 that
  // gives a speed of 30 after one second and a distance of 30 / 2 = 15.
  missile.transform().look_at({0, 6, 20});
  Body& body = missile.add<Body>(BodyDesc{.mass = 1, .use_gravity = false});
  missile.add<engine::CapsuleCollider>(engine::CapsuleColliderDesc{.radius = 0.2f, .height = 1.5f, .direction = engine::Axis::Z});
  missile.add<engine::ConstantForce>(engine::ConstantForceDesc{.relative_force = {0, 0, 30}});
  h.step_seconds(1);
  expect_near(body.velocity(), {0, 0, -30}, 0.05f);
  EXPECT_NEAR(missile.transform().position().z, 120 - 15, 0.5f);
}

TEST_F(PhysicsTest, AMineWhoseBodyIsRemovedStaysWhereCodePutsItAndIsStillHit) {
  physics.set_layer_collision(8, 4, false);  // mines drop through the sea surface
  Object& sea = make("sea", {0, 0, 0}, 4);
  sea.add<engine::PlaneCollider>();
  Object& mine = ball("Mine", {0, 8, 20}, 8);
  auto& mine_log = mine.add<Journal>();
  mine.get<Body>()->set_velocity(ballistic_velocity({0, 8, 20}, {5, 0, 80}, 20, 9.81f));

  ASSERT_TRUE(step_until([&] { return mine.transform().position().y < 0; }));
  // Without its body the mine keeps its collider as a static one, so gravity no longer moves it
  // but a ship can still run into it.
  mine.remove(*mine.get<Body>());  // splash-down
  glm::vec3 pos = mine.transform().position();
  for (int i = 0; i < 30; ++i) {
    pos.y = 0.5f * std::sin(glm::radians(static_cast<float>(i)));
    mine.transform().set_position(pos);
    h.step();
    // Compared exactly, because physics must not write to the transform of an object without a
    // body.
    EXPECT_EQ(mine.transform().position(), pos);
  }
  EXPECT_TRUE(mine_log.lines.empty());

  // The ship starts 10 units to one side and moves 40 times 0.5, so it passes right over the mine.
  // Its kinematic body is what allows the touch to be reported, as the mine is static by now.
  Object& ship = make("ship", {pos.x - 10, 0, pos.z}, 0, "Ship");
  ship.add<Body>(BodyDesc{.is_kinematic = true});
  ship.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = {4, 2, 2}});
  auto& ship_log = ship.add<Journal>();
  for (int i = 0; i < 40; ++i) {
    ship.transform().translate({0.5f, 0, 0});
    h.step();
  }
  EXPECT_EQ(mine_log.lines, (std::vector<std::string>{"contact ship layer 0 tag Ship"}));
  EXPECT_EQ(ship_log.count("contact Mine layer 8"), 1);
}

TEST_F(PhysicsTest, DragSlowsABodyByItsFactorEveryStep) {
  Object& o = make("drifter", {0, 10, 0});
  Body& body = o.add<Body>(BodyDesc{.use_gravity = false, .drag = 2, .angular_drag = 0});
  o.add<engine::SphereCollider>();
  body.set_velocity({10, 0, 0});
  body.set_angular_velocity({0, 3, 0});
  h.step(50);
  // Each step divides the speed by 1 + drag * step, here 1.04, which leaves about 1.407 after 50
  // steps. Multiplying by 0.96 instead would leave about 1.30, so the tolerance tells the two
  // formulas apart.
  EXPECT_NEAR(body.velocity().x, 10 * std::pow(1 + 2 * k_dt, -50.0f), 1e-3f);
  EXPECT_NEAR(body.angular_velocity().y, 3.0f, 1e-5f);  // no angular drag asked for
}

TEST_F(PhysicsTest, AContinuousBodyStopsAtAThinWallAnotherPassesThrough) {
  for (bool continuous : {false, true}) {
    // Objects from the first pass stay in the world, so the second pair is set 50 units to the
    // side.
    Object& wall = make(continuous ? "wall2" : "wall1", {continuous ? 50.0f : 0.0f, 0, 10});
    wall.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = {4, 4, 0.2f}});
    auto& wall_log = wall.add<Journal>();
    Object& shot = make("bullet", {wall.transform().position().x, 0, 0});
    Body& body = shot.add<Body>(BodyDesc{.mass = 0.1f, .use_gravity = false, .continuous = continuous});
    shot.add<engine::SphereCollider>(engine::SphereColliderDesc{.radius = 0.1f});
    // At that speed the shot is at z = 8 after one step and 12 after the next, while the wall
    // spans 9.9 to 10.1. Tests at the step positions alone miss it; a continuous body is checked
    // along the way.
    body.set_velocity({0, 0, 200});  // four units a step
    h.step(10);
    if (continuous) {
      EXPECT_EQ(wall_log.count("contact bullet"), 1);
      EXPECT_LT(shot.transform().position().z, 10.0f);
    } else {
      EXPECT_TRUE(wall_log.lines.empty());
      EXPECT_GT(shot.transform().position().z, 20.0f);
    }
  }
}

TEST_F(PhysicsTest, MassAtOrBelowZeroIsReportedAndReplaced) {
  Object& o = make("weightless", {0, 10, 0});
  o.add<Body>(BodyDesc{.mass = 0});
  o.add<engine::SphereCollider>();
  h.step_seconds(1);
  EXPECT_TRUE(h.logged("physics: 'weightless' has mass 0.000000; a body needs a mass above 0, using 0.001"));
  EXPECT_NEAR(o.get<Body>()->velocity().y, -9.81f, 0.01f);  // it still falls like anything else
}

TEST(PhysicsDeterminism, TheSameStartGivesTheSameWorld) {
  auto run = [] {
    engine::testing::Harness h{engine::testing::HarnessDesc{.catalogue = std::make_shared<engine::Catalogue>()}};
    engine::World& w = h.world();
    Object& g = w.create_object("ground");
    g.transform().set_position({0, -0.5f, 0});
    g.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = {20, 1, 20}});
    std::vector<Object*> pile;
    for (int i = 0; i < 8; ++i) {
      Object& o = w.create_object(cat_n("b", i));
      // The small offsets in x and z make the stack topple, which gives many simultaneous contacts
      // whose order can affect the outcome.
      o.transform().set_position({0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i), 0.2f * static_cast<float>(i % 2)});
      o.add<Body>(BodyDesc{.mass = 1.0f + static_cast<float>(i)});
      if (i % 2 == 0) o.add<engine::BoxCollider>();
      else o.add<engine::SphereCollider>();
      pile.push_back(&o);
    }
    h.step_seconds(4);
    std::vector<float> out;
    for (Object* o : pile) {
      glm::vec3 p = o->transform().position();
      out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
  };
  // The positions are compared bit for bit, because a solver whose order depended on memory
  // addresses could differ by a rounding error alone.
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace physics_test

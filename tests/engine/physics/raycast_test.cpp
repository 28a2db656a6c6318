/*
 * Places colliders at known spots, casts rays at them and compares the hit, or the lack of one,
 * with plain geometry. The table-driven cases and the moving-collider test share a row of three
 * boxes along +z; the other tests build their own small scenes. No test here steps the world, so
 * every query must answer from the positions, scales and active flags just set. A box of default
 * size is one unit wide, so its near face lies half a unit before its centre.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.h"
#include "tests/support/case_name.h"

namespace physics_test {
namespace {

using engine::BoxCollider;
using engine::BoxColliderDesc;
using engine::layer_bit;

// The boxes have a layer each, so a mask can single out any of them. The trigger is created last
// but stands nearest, so creation order cannot pass for distance order.
struct RaycastTest : PhysicsTest {
  Object* near_box = nullptr;
  Object* far_box = nullptr;
  Object* zone = nullptr;
  void SetUp() override {
    near_box = &make("Key a", {0, 0, 10}, 1);
    near_box->add<BoxCollider>();
    far_box = &make("Key b", {0, 0, 20}, 2);
    far_box->add<BoxCollider>();
    zone = &make("zone", {0, 0, 5}, 3);
    zone->add<BoxCollider>(BoxColliderDesc{.is_trigger = true});
  }
  const engine::math::Ray forward{{0, 0, 0}, {0, 0, 1}};
};

// When `hit` is null the row expects a miss and `distance` is not read.
struct RayCase {
  const char* what;
  float max_distance;
  engine::LayerMask mask;
  bool triggers;
  const char* hit;  // nullptr: nothing
  float distance;
};
void PrintTo(const RayCase& c, std::ostream* os) { *os << c.what; }

class RayCases : public RaycastTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayCases, FindTheNearestColliderAllowed) {
  const RayCase& rc = GetParam();
  auto hit = physics.raycast(forward, rc.max_distance, rc.mask, rc.triggers);
  if (rc.hit == nullptr) {
    EXPECT_FALSE(hit) << rc.what;
    return;
  }
  ASSERT_TRUE(hit) << rc.what;
  EXPECT_EQ(hit->object->name(), rc.hit) << rc.what;
  EXPECT_NEAR(hit->distance, rc.distance, 1e-3f) << rc.what;
  // The ray starts at the origin and runs along +z, so the point's z equals the distance.
  EXPECT_NEAR(hit->point.z, rc.distance, 1e-3f) << rc.what;
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f) << rc.what;  // the face turned to the ray
  EXPECT_EQ(hit->collider.get(), hit->object->get<engine::Collider>()) << rc.what;
  EXPECT_FALSE(hit->body) << rc.what;
}

// The third row's mask still admits the zone's layer, so only the trigger flag keeps the zone out.
// The 15 and 19.6 limits bracket Key b's face at 19.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayCases,
    ::testing::Values(RayCase{"everything", 600, engine::k_all_layers, true, "zone", 4.5f},
                      RayCase{"without triggers", 600, engine::k_all_layers, false, "Key a", 9.5f},
                      RayCase{"the near one's layer left out", 600, layer_bit(2) | layer_bit(3), false, "Key b", 19.5f},
                      RayCase{"too short for the far one", 15, layer_bit(2), true, nullptr, 0},
                      RayCase{"just long enough", 19.6f, layer_bit(2), true, "Key b", 19.5f},
                      RayCase{"too short for anything", 4, engine::k_all_layers, true, nullptr, 0},
                      RayCase{"endless", std::numeric_limits<float>::infinity(), layer_bit(2), true, "Key b", 19.5f}),
    engine::testing::NamedByWhat{});

TEST_F(RaycastTest, SeesCollidersWhereCodeLastPutThem) {
  // A kinematic body carries its collider; a static collider moves too. No step in between.
  Object& ship = make("ship", {0, 0, 100});
  ship.add<engine::Body>(engine::BodyDesc{.is_kinematic = true});
  ship.add<BoxCollider>(BoxColliderDesc{.size = {2, 2, 2}});
  near_box->transform().set_position({0, 0, 50});
  // At z = 20 it would stand before the ship and take the hit.
  far_box->set_active(false);
  ship.transform().set_position({0, 0, 30});
  auto hit = physics.raycast(forward, 600, engine::k_all_layers, false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object.get(), &ship);
  EXPECT_EQ(hit->body.get(), ship.get<engine::Body>());
  EXPECT_NEAR(hit->distance, 29.0f, 1e-3f);

  // Scaling an object scales its collider.
  ship.set_active(false);
  // Half of the scaled width is 2, so the face moves from 49.5 to 48.
  near_box->transform().set_local_scale({4, 4, 4});
  hit = physics.raycast(forward, 600, engine::k_all_layers, false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object.get(), near_box);
  EXPECT_NEAR(hit->distance, 48.0f, 1e-3f);
}

TEST_F(PhysicsTest, ARayMeetsTheSeaSurfaceExactlyFromFarAway) {
  Object& sea = make("sea", {0, 0, 0}, 4);
  sea.add<engine::PlaneCollider>();
  // A camera ray through a touch, well out over the water.
  engine::math::Ray ray{{0, 6, 0}, glm::normalize(glm::vec3(0.1f, -0.02f, 1.0f))};
  auto hit = physics.raycast(ray, 600, layer_bit(4));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object.get(), &sea);
  EXPECT_NEAR(hit->point.y, 0.0f, 1e-4f);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-6f);
  // The unit ray drops about 0.0199 per unit of length, so falling 6 takes about 301.6: within 600
  // but beyond the 100 tried next.
  EXPECT_NEAR(hit->distance, 6.0f / (0.02f / glm::length(glm::vec3(0.1f, -0.02f, 1.0f))), 1e-2f);
  EXPECT_FALSE(physics.raycast(ray, 100, layer_bit(4)));
  EXPECT_FALSE(physics.raycast(ray, 600, layer_bit(3)));
  // From below, the plane faces the other way.
  hit = physics.raycast({{0, -2, 0}, {0, 1, 0}}, 10, layer_bit(4));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->normal.y, -1.0f, 1e-6f);
}

TEST_F(PhysicsTest, ARayHitsTheChildColliderOfABody) {
  Object& keyboard = make("keyboard", {0, 0, 10});
  keyboard.add<engine::Body>(engine::BodyDesc{.is_kinematic = true});
  for (int i = 0; i < 3; ++i) {
    // The keys stand at x = -2, 0 and 2, so the ray at x = 2 can meet only the third. The hit
    // names the child as its object but the parent's body.
    Object& key = w.create_object(cat(std::string("Key "), std::string(1, static_cast<char>('a' + i))), &keyboard);
    key.transform().set_local_position({static_cast<float>(i) * 2.0f - 2.0f, 0, 0});
    key.add<BoxCollider>();
  }
  auto hit = physics.raycast({{2, 0, 0}, {0, 0, 1}}, 600);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->name(), "Key c");
  EXPECT_EQ(hit->body.get(), keyboard.get<engine::Body>());
  EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
}

TEST_F(PhysicsTest, ADegenerateRayHitsNothing) {
  make("box", {0, 0, 5}).add<BoxCollider>();
  // One input is spoiled at a time: direction, length, sign of the length, then mask. The last
  // cast shows that the box can be hit.
  EXPECT_FALSE(physics.raycast({{0, 0, 0}, {0, 0, 0}}, 100));
  EXPECT_FALSE(physics.raycast({{0, 0, 0}, {0, 0, 1}}, 0));
  EXPECT_FALSE(physics.raycast({{0, 0, 0}, {0, 0, 1}}, -5));
  EXPECT_FALSE(physics.raycast({{0, 0, 0}, {0, 0, 1}}, 100, 0));
  EXPECT_TRUE(physics.raycast({{0, 0, 0}, {0, 0, 3}}, 100));  // the direction need not be of unit length
}

}  // namespace
}  // namespace physics_test

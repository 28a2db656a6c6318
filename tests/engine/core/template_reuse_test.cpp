// A destroyed tree that a template built comes back from create() as the template built it, and a
// tree that changed its make-up in play is deleted instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/alloc_counter.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "tests/support/harness.h"

using engine::Object;
using engine::Ref;
using engine::testing::Harness;
using engine::testing::HarnessDesc;

namespace {

int g_starts = 0;

class Boat final : public engine::Behaviour {
 public:
  void start() override { ++g_starts; }
  int armour = 0;  // set by the template
  int hits = 0;    // changed in play
  Ref<Object> mast;
  Ref<Object> target;  // set after creation by whoever spawns it
};

std::shared_ptr<engine::Catalogue> catalogue() {
  auto c = std::make_shared<engine::Catalogue>();
  c->add_template("boat", [](engine::World& w, Object& root) {
    root.set_tag("Boat");
    root.set_layer(3);
    Boat& b = root.add<Boat>();
    b.armour = 5;
    root.add<engine::Body>(engine::BodyDesc{.use_gravity = false});
    root.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = {2, 1, 4}});
    Object& mast = w.create_object("mast", &root);
    mast.transform().set_local_position({0, 2, 0});
    b.mast = &mast;
  });
  c->add_template("notice", [](engine::World& w, Object& root) {
    root.transform().set_position({0, 17, 75});
    w.destroy(root, 2.0f);
  });
  c->add_scene("harbour", [](engine::World&) {});
  return c;
}

struct Reuse : ::testing::Test {
  Reuse() { g_starts = 0; }
  Harness h{HarnessDesc{.catalogue = catalogue()}};
  engine::World& w = h.world();

  Ref<Object> launch(glm::vec3 at = {0, 0, 0}) {
    Ref<Object> o = w.create("boat", at);
    h.step();
    return o;
  }
  void sink(const Ref<Object>& o) {
    w.destroy(o);
    h.step();
  }
};

TEST_F(Reuse, ATreeComesBackAsItsTemplateBuiltIt) {
  Ref<Object> first = launch();
  Object* raw = first.get();
  Boat& b = *first->get<Boat>();
  Ref<Object> old_mast = b.mast;
  b.hits = 3;
  b.armour = 1;
  b.target = first;
  first->set_tag("Wreck");
  first->set_layer(7);
  b.mast->transform().set_local_position({5, 5, 5});
  b.mast->set_active(false);
  first->get<engine::Body>()->set_velocity({0, 0, 9});
  first->get<engine::BoxCollider>()->set_size({9, 9, 9});
  sink(first);
  EXPECT_FALSE(first) << "a handle to a destroyed object reads empty, whatever becomes of it";
  EXPECT_FALSE(old_mast);
  EXPECT_EQ(w.parked_count(), 1u);

  Ref<Object> again = w.create("boat", {10, 0, 40});
  ASSERT_EQ(again.get(), raw) << "the parked tree is handed out";
  EXPECT_FALSE(first) << "old handles stay empty once the tree is out again";
  EXPECT_EQ(w.parked_count(), 0u);
  Boat& nb = *again->get<Boat>();
  EXPECT_EQ(nb.hits, 0);
  EXPECT_EQ(nb.armour, 5);
  EXPECT_FALSE(nb.target);
  ASSERT_TRUE(nb.mast) << "a handle the template stored leads to the tree as it is now";
  EXPECT_EQ(nb.mast.get(), again->find_child("mast"));
  EXPECT_EQ(nb.mast->transform().local_position(), glm::vec3(0, 2, 0));
  EXPECT_TRUE(nb.mast->active_self());
  EXPECT_EQ(again->tag(), "Boat");
  EXPECT_EQ(again->layer(), 3);
  EXPECT_EQ(again->transform().position(), glm::vec3(10, 0, 40));
  EXPECT_EQ(again->get<engine::BoxCollider>()->size(), glm::vec3(2, 1, 4));
  EXPECT_EQ(w.find_with_tag("Boat"), again.get());
  h.step();
  EXPECT_EQ(g_starts, 2) << "its behaviours start again";
  EXPECT_EQ(again->get<engine::Body>()->velocity(), glm::vec3(0));
  EXPECT_TRUE(again->get<engine::Body>()->simulated());
}

TEST_F(Reuse, ATreeThatChangedInPlayIsDeletedNotKept) {
  struct Case {
    const char* what;
    void (*change)(engine::World&, Object& root);
  };
  const Case cases[] = {
      {"lost a component", [](engine::World&, Object& r) { r.remove(*r.get<engine::BoxCollider>()); }},
      {"gained a component", [](engine::World&, Object& r) { r.add<engine::SphereCollider>(); }},
      {"lost an object", [](engine::World& w, Object& r) { w.destroy(*r.find_child("mast")); }},
      {"had an object moved out", [](engine::World&, Object& r) { r.find_child("mast")->transform().set_parent(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ref<Object> boat = launch();
    c.change(w, *boat);
    h.step();
    sink(boat);
    EXPECT_EQ(w.parked_count(), 0u);
    Ref<Object> next = launch();
    EXPECT_TRUE(next->find_child("mast") != nullptr);
    EXPECT_EQ(next->get<Boat>()->mast.get(), next->find_child("mast"));
    sink(next);
    EXPECT_EQ(w.parked_count(), 1u);
    w.load_scene("harbour");
    h.step();
  }
}

TEST_F(Reuse, TreesMadeAheadWaitForPlayAndGoWithTheScene) {
  std::size_t objects = w.object_count();
  w.prewarm("boat", 3);
  EXPECT_EQ(w.parked_count(), 3u);
  EXPECT_EQ(w.object_count(), objects) << "waiting trees are no part of the scene";
  EXPECT_EQ(g_starts, 0);
  w.prewarm("boat", 2);
  EXPECT_EQ(w.parked_count(), 3u) << "already enough";
  for (int i = 0; i < 3; ++i) launch();
  EXPECT_EQ(w.parked_count(), 0u);
  EXPECT_EQ(g_starts, 3);
  w.prewarm("raft", 1);
  EXPECT_TRUE(h.logged("prewarm: no template named 'raft'"));
  w.prewarm("boat", 2);
  w.load_scene("harbour");
  h.step();
  EXPECT_EQ(w.parked_count(), 0u);
}

TEST_F(Reuse, DestructionTheTemplateScheduledComesAgain) {
  for (int round = 0; round < 2; ++round) {
    Ref<Object> n = w.create("notice");
    EXPECT_EQ(n->transform().position(), glm::vec3(0, 17, 75)) << "where the template puts it";
    h.step_seconds(1.9f);
    EXPECT_TRUE(n);
    h.step_seconds(0.2f);
    EXPECT_FALSE(n);
    EXPECT_EQ(w.parked_count(), 1u);
  }
}

TEST_F(Reuse, SinkingAndLaunchingAgainAllocatesNothing) {
  if (!engine::alloc::available()) GTEST_SKIP() << "allocation counter unavailable in this build";
  w.prewarm("boat", 2);
  auto round = [&](int i) {
    Ref<Object> a = launch({static_cast<float>(i % 7), 0, 30});
    Ref<Object> b = launch({-5, 0, 30});
    a->get<Boat>()->target = b;
    sink(a);
    sink(b);
  };
  for (int i = 0; i < 20; ++i) round(i);  // every list has reached its working size
  engine::alloc::Scope scope;
  for (int i = 0; i < 200; ++i) round(i);
  EXPECT_EQ(scope.allocations(), 0u);
}

}  // namespace

namespace {

// A crate with a sensor inside it: the sensor's own Bullet object joins the physics when the crate
// is first in play, the box's once the crate's body is switched off.
std::shared_ptr<engine::Catalogue> dock() {
  auto c = std::make_shared<engine::Catalogue>();
  c->add_template("crate", [](engine::World& w, Object& root) {
    root.add<engine::Body>(engine::BodyDesc{.use_gravity = false});
    root.add<engine::BoxCollider>(engine::BoxColliderDesc{.size = {1, 1, 1}});
    Object& sensor = w.create_object("sensor", &root);
    sensor.add<engine::SphereCollider>(engine::SphereColliderDesc{.radius = 0.4f, .is_trigger = true});
  });
  c->add_scene("dock", [](engine::World& w) { w.prewarm("crate", 48); });
  return c;
}

}  // namespace

// Play at its busiest long after the scene was built: all the crates at once, each pressed against
// its neighbours in one raft, then their bodies switched off. The world holds more trees at once
// than ever before, and Bullet meets more bodies in one island, more pairs and contacts and more
// stand-alone objects; none of it takes anything from the heap.
TEST(BusiestMoment, AHeapOfEveryTreeAtOnceAllocatesNothing) {
  if (!engine::alloc::available()) GTEST_SKIP() << "allocation counter unavailable in this build";
  Harness h{HarnessDesc{.catalogue = dock(), .keep_records = false}};
  engine::World& w = h.world();
  h.load("dock");
  ASSERT_EQ(w.parked_count(), 48u);
  {
    Ref<Object> one = w.create("crate");  // a quiet start: one crate comes and goes
    h.step(5);
    w.destroy(*one);
    h.step();
  }
  std::vector<Ref<Object>> heap;
  heap.reserve(48);
  engine::alloc::Scope scope;
  for (int i = 0; i < 48; ++i)
    heap.push_back(w.create("crate", {0.95f * static_cast<float>(i % 8), 0, 0.95f * static_cast<float>(i / 8)}));
  int touching = 0;
  for (int f = 0; f < 20; ++f) {
    h.step();
    touching = std::max(touching, w.system<engine::PhysicsWorld>()->stats().touching);
  }
  for (Ref<Object>& c : heap) c->get<engine::Body>()->set_enabled(false);
  h.step(5);
  EXPECT_EQ(scope.allocations(), 0u);
  EXPECT_GT(touching, 60) << "the crates are to press on their neighbours";
}

/*
 * Checks how PoolManager hands out, takes over and retires its pooled objects. The fixture builds
 * a bare world whose catalogue gives each pool a template carrying an ExplodeProbe, so a test can
 * count the messages an object received. Activate is static and works through the single instance,
 * which the fixture creates before each test and clears after it.
 */
#include "game/battle/pool_manager.h"

#include <gtest/gtest.h>

#include "engine/core/alloc_counter.h"
#include "tests/support/harness.h"

namespace {

class ExplodeProbe final : public engine::Behaviour {
 public:
  int explodes = 0;
  ExplodeProbe() {
    // The int is the message's argument; only the number of arrivals matters here.
    receive("Explode", [this](int) { ++explodes; });
  }
};

std::shared_ptr<engine::Catalogue> pool_catalogue() {
  auto c = std::make_shared<engine::Catalogue>();
  // Every pool needs a template under its own name, since the manager serves all of them.
  for (int i = 0; i < PoolManager::kPools; ++i)
    c->add_template(std::string(pool_name_text(static_cast<PoolName>(i))),
                    [](engine::World&, engine::Object& root) { root.add<ExplodeProbe>(); });
  return c;
}

struct Pools : ::testing::Test {
  engine::testing::Harness h{{.catalogue = pool_catalogue(), .install_systems = false}};
  PoolManager* pm = nullptr;
  void SetUp() override {
    engine::Object& o = h.world().create_object("PoolManager");
    pm = &o.add<PoolManager>();
    // Small limits, set before the first step, let a test run a pool dry in a few calls:
    // ShipExplosion holds three.
    pm->MaxInPool = {3, 2, 2, 2, 2, 3};
    h.step();
  }
  // The instance is static and would otherwise carry over into the next test, where a manager that
  // finds another in place stays inert.
  void TearDown() override { PoolManager::instance = nullptr; }
};

TEST_F(Pools, AskingForOneMoreThanThePoolHoldsTakesOverTheOldest) {
  engine::Object* first = PoolManager::Activate(PoolName::ShipExplosion, {1, 0, 0}, {1, 0, 0, 0}, 5, "Explode", 0);
  PoolManager::Activate(PoolName::ShipExplosion, {2, 0, 0}, {1, 0, 0, 0}, 5, "Explode", 0);
  PoolManager::Activate(PoolName::ShipExplosion, {3, 0, 0}, {1, 0, 0, 0}, 5, "Explode", 0);
  engine::Object* fourth = PoolManager::Activate(PoolName::ShipExplosion, {4, 0, 0}, {1, 0, 0, 0}, 5, "Explode", 0);
  EXPECT_EQ(first, fourth);
  EXPECT_EQ(fourth->transform().position().x, 4);
  // One message from the first activation and one from the takeover: the same object is told
  // again.
  EXPECT_EQ(fourth->get<ExplodeProbe>()->explodes, 2);
}

TEST_F(Pools, ShownUpToAndIncludingTheFrameItsTimeComes) {
  engine::Object* o = PoolManager::Activate(PoolName::Flak, {0, 0, 0}, {1, 0, 0, 0}, 1.0f, nullptr, 0);
  EXPECT_EQ(o->get<ExplodeProbe>()->explodes, 0);  // a null message sends nothing
  h.step(60);  // exactly 1 s later
  EXPECT_TRUE(o->active_self());
  // The object goes on the first frame after its time, not on the frame that reaches it.
  h.step();
  EXPECT_FALSE(o->active_self());
}

TEST_F(Pools, DebugLogsEachActivationAndASecondManagerStaysInert) {
  pm->UseDebug = true;
  PoolManager::Activate(PoolName::Flak, {0, 0, 0}, {1, 0, 0, 0}, 1.0f, nullptr, 0);
  EXPECT_TRUE(h.logged("Activate Flak"));
  engine::Object& other = h.world().create_object("PoolManager2");
  auto& second = other.add<PoolManager>();
  h.step();
  EXPECT_TRUE(h.logged("Cannot have two instances of singleton. Self destruction in 3..."));
  EXPECT_EQ(PoolManager::instance.get(), pm);
  // The second manager builds no pools, so it cannot serve objects beside the first.
  EXPECT_TRUE(second.PoolItems[0].empty());
}

TEST_F(Pools, ActivationsAllocateNothing) {
  if (!engine::alloc::available()) GTEST_SKIP() << "allocation counter unavailable in this build";
  // Opened after SetUp has built the pools, so only the loop below is counted.
  engine::alloc::Scope scope;
  for (int i = 0; i < 10000; ++i) {
    PoolManager::Activate(static_cast<PoolName>(i % PoolManager::kPools), {static_cast<float>(i), 0, 0},
                          {1, 0, 0, 0}, 0.05f, (i % 2) ? "Explode" : nullptr, 0);
    // A hundred activations fall between steps on pools of two or three, so nearly all of them
    // take over an object still showing.
    if (i % 100 == 0) h.step();
  }
  EXPECT_EQ(scope.allocations(), 0u);
}

}  // namespace

#include <gtest/gtest.h>

#include "engine/render/mesh_renderer.h"
#include "game/battle/layers.h"
#include "game/battle/pause.h"
#include "tests/game/air/crates_fixture.h"

namespace {

using crates_test::Crates;

// The player's road: a tap on the ready health button drops a crate onto the submarine, which
// bursts open on the hull and mends it whole.
TEST(HealthCrate, TheHealthButtonDropsACrateThatMendsTheHullOnTheSubmarine) {
  Crates a;
  Score::SetHealth(2);
  a.play(5.5f);  // the first crate is ready five seconds in
  Score::SetHealth(2);
  a.tap("HealthButton");
  a.h.step();  // the crate starts
  ASSERT_EQ(a.count("HealthCrate"), 1u);
  EXPECT_EQ(BattleTally::crates_called, 1);
  engine::Object* crate = a.live("HealthCrate")[0];
  glm::vec3 start = crate->transform().position();
  EXPECT_GE(start.z, 43);
  EXPECT_LE(start.z, 55);
  EXPECT_NEAR(start.y, std::tan(glm::radians(20.0f)) * start.z, 0.1f);  // the top of the view there
  EXPECT_NEAR(start.x, 0, 0.01f);

  // It falls at 4 a second through the lanes and opens on the hull: its sail or its casing.
  for (int i = 0; i < 600 && !crate->get<HealthCrate>()->exploding; ++i) a.h.step();
  ASSERT_TRUE(crate->get<HealthCrate>()->exploding);
  EXPECT_GT(crate->transform().position().y, -1.7f);
  EXPECT_LT(crate->transform().position().y, 4.5f);
  EXPECT_EQ(Score::health, Score::maxhealth);
  EXPECT_EQ(BattleTally::health_restored, 4);
  EXPECT_EQ(a.plays("crate_break"), 1u);
  EXPECT_FALSE(crate->get<engine::MeshRenderer>()->enabled());
  a.h.step();
  EXPECT_EQ(a.count("healthexplosion"), 1u);

  // The effect and the hidden crate go five seconds later, or the crate earlier once deep.
  a.play(5.1f);
  EXPECT_EQ(a.count("healthexplosion"), 0u);
  EXPECT_EQ(a.count("HealthCrate"), 0u);
}

TEST(HealthCrate, ABurstAtFullHealthChangesNothingButShowsTheEffect) {
  Crates a;
  Score::SetHealth(Score::maxhealth);
  engine::Ref<engine::Object> crate = a.crate();
  for (int i = 0; i < 600 && !crate->get<HealthCrate>()->exploding; ++i) a.h.step();
  ASSERT_TRUE(crate->get<HealthCrate>()->exploding);
  a.h.step();
  EXPECT_EQ(Score::health, Score::maxhealth);
  EXPECT_EQ(BattleTally::health_restored, 0);
  EXPECT_EQ(a.count("healthexplosion"), 1u);
  EXPECT_EQ(a.plays("crate_break"), 1u);
}

TEST(HealthCrate, TwoBodiesInOneStepOpenItOnce) {
  Crates a;
  // The hull is taken away: two blocks side by side catch the crate at the same moment.
  a.w().destroy(*a.w().find("HullContact"));
  a.w().destroy(*a.w().find("SailContact"));
  engine::Ref<engine::Object> crate = a.crate();
  glm::vec3 p = crate->transform().position();
  a.block("left", k_layer_submarine, {p.x - 0.7f, p.y - 4, p.z}, {1.2f, 2, 3});
  a.block("right", k_layer_submarine, {p.x + 0.7f, p.y - 4, p.z}, {1.2f, 2, 3});
  Score::SetHealth(1);
  a.h.step_seconds(1.5f);
  ASSERT_TRUE(crate->get<HealthCrate>()->exploding);
  EXPECT_EQ(Score::health, Score::maxhealth);
  EXPECT_EQ(BattleTally::health_restored, 5);
  EXPECT_EQ(a.count("healthexplosion"), 1u);
  EXPECT_EQ(a.plays("crate_break"), 1u);
}

TEST(HealthCrate, OneThatTouchesNothingSinksAwayBelowTenWithoutEffect) {
  Crates a;
  a.w().destroy(*a.w().find("HullContact"));
  a.w().destroy(*a.w().find("SailContact"));
  Score::SetHealth(3);
  engine::Ref<engine::Object> crate = a.crate();
  float lowest = 100;
  bool sped_up = false;
  for (int i = 0; i < 1200 && crate; ++i) {
    a.play(1.0f / 60);
    Score::SetHealth(3);
    if (!crate) break;
    float y = crate->transform().position().y;
    if (y < -2) sped_up = sped_up || crate->get<HealthCrate>()->direction.y == -8;
    lowest = std::min(lowest, y);
  }
  EXPECT_FALSE(crate);
  EXPECT_TRUE(sped_up);
  // Still there within one frame's fall of -10, and not a frame below it.
  EXPECT_LT(lowest, -10 + 8.0f / 60);
  EXPECT_GE(lowest, -10);
  EXPECT_EQ(BattleTally::health_restored, 0);
  EXPECT_EQ(a.count("healthexplosion"), 0u);
  EXPECT_EQ(a.plays("crate_break"), 0u);
}

TEST(HealthCrate, HangsWhilePausedAndOnceTheBattleStopsYetAContactStillOpensIt) {
  Crates a;
  engine::Ref<engine::Object> crate = a.crate();
  a.h.step(30);
  glm::vec3 before = crate->transform().position();

  auto* pause = a.w().find("Pause")->get<Pause>();
  pause->OnPausePressed();
  a.h.step(60);
  EXPECT_EQ(crate->transform().position(), before);
  pause->OnPausePressed();
  a.h.step();
  EXPECT_LT(crate->transform().position().y, before.y);

  auto* countdown = a.w().find("HealthButton")->find_child("Countdown")->get<engine::ui::Label>();
  EXPECT_EQ(countdown->text(), "5");  // the first crate's five seconds, half a second gone
  Game::state = gamestate::IN_GAMEOVER;
  before = crate->transform().position();
  a.h.step(60);
  EXPECT_EQ(crate->transform().position(), before);
  EXPECT_EQ(countdown->text(), "") << "a finished battle's button waits for nothing";
  engine::Object& ram = a.block("ram", k_layer_submarine, before + glm::vec3(0, -5, 0));
  Score::SetHealth(2);
  for (int i = 0; i < 60 && !crate->get<HealthCrate>()->exploding; ++i) {
    ram.transform().translate({0, 0.2f, 0});
    a.h.step();
  }
  EXPECT_TRUE(crate->get<HealthCrate>()->exploding);
  EXPECT_EQ(Score::health, Score::maxhealth);
  a.h.step();
  EXPECT_EQ(a.count("healthexplosion"), 1u);
}

}  // namespace

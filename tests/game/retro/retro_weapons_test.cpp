// The Retro weapons, through real contacts in the field: torpedoes, charges and their explosions.
#include "game/retro/retro_weapons.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/render/particle_system.h"
#include "engine/ui/ui.h"
#include "tests/game/retro/retro_fixture.h"

using namespace retro_test;

namespace {

// Counts the pool slots now in RUNNING, skipping empty ones. A type that is neither MineExplosion
// nor SubHitExplosion is counted in the ship-hit pool, while Fire sends an unknown type to the
// mine pool, so pass only named types here.
int effects_running(RetroEffects& fx, RetroEffects::EffectTypes type) {
  RetroEffects::Pool& pool = type == RetroEffects::EffectTypes::MineExplosion     ? fx.PoolMineExplosion
                             : type == RetroEffects::EffectTypes::SubHitExplosion ? fx.PoolSubHitExplosion
                                                                                   : fx.PoolShipHitExplosion;
  int n = 0;
  for (auto& e : pool) n += e && e->state == RetroEffect::State::RUNNING ? 1 : 0;
  return n;
}

// Reached through tube 0's own reference, so the pools inspected are the ones that torpedo fires
// into.
RetroEffects& effects(Retro& r) { return *r.tube(0).RetroEffectsObject.get(); }

TEST(RetroTorpedo, MissingEverythingItVanishesAt220AndItsTubeIsReadyTheFrameAfter) {
  Retro r;
  r.quiet();
  RetroGame& g = r.game();
  g.OnFireTorp();
  r.h.step(2);
  RetroTorpedo& t = r.tube(0);
  ASSERT_EQ(t.state, TState::RUNNING);
  EXPECT_NEAR(t.pos.y, -246, 4);
  // Holds the height before each step, so after the loop it is the last height seen while still
  // running. That must be under 220, because the torpedo stops in the very step that reaches the
  // limit.
  float top = 0;
  while (t.state == TState::RUNNING) {
    top = t.pos.y;
    r.h.step();
  }
  EXPECT_LT(top, 220);
  EXPECT_EQ(t.transform().local_position(), RetroTorpedo::k_parking);
  EXPECT_FALSE(t.OurSprite->enabled());
  r.h.step();
  EXPECT_EQ(t.state, TState::ARMED);
  EXPECT_EQ(Score::Getscore(), 0);
}

TEST(RetroTorpedo, MeetingAChargeBothVanishForTenPointsAndTheTubeIsBackNextFrame) {
  Retro r;
  r.quiet();
  RetroChargePool::Fire({0, -120, 0});  // straight above the submarine's tube
  r.game().OnFireTorp();
  RetroTorpedo& t = r.tube(0);
  RetroDepthCharge* c = RetroChargePool::ChargePool[0].get();
  // Goes up once per step waited. If the charge never turns IDLE, the failing comparison still
  // increments, leaving 121, and the assertion after the loop reports the timeout.
  int frames = 0;
  while (c->state != CState::IDLE && frames++ < 120) r.h.step();
  ASSERT_LT(frames, 120);
  // The contact came in this frame's physics step; the census after it re-armed the tube, which
  // counts as ready from the next frame.
  EXPECT_EQ(t.state, TState::ARMED);
  // Still 3 although the tube is already ARMED: the count was taken before the census gave the
  // tube back, and reaches 4 one step later.
  EXPECT_EQ(r.game().LastTubesReady, 3);
  EXPECT_FALSE(t.OurSprite->enabled());
  EXPECT_NE(t.transform().local_position(), RetroTorpedo::k_parking);  // it stays where they met
  EXPECT_EQ(c->transform().local_position(), RetroDepthCharge::k_parking_after_hit);
  EXPECT_EQ(Score::Getscore(), 10);
  // The meeting shows one mine explosion and no ship explosion, so the effect follows what was
  // hit, not the torpedo.
  EXPECT_EQ(effects_running(effects(r), RetroEffects::EffectTypes::MineExplosion), 1);
  EXPECT_EQ(effects_running(effects(r), RetroEffects::EffectTypes::ShipHitExplosion), 0);
  r.h.step();
  EXPECT_EQ(r.game().LastTubesReady, 4);
  EXPECT_EQ(Hud::instance->TorpedohudCount->text(), "4");
}

TEST(RetroTorpedo, HittingAShipExplodesAndParksAndTwoTorpedoesPassEachOther) {
  Retro r;
  r.quiet();
  RetroBoat& b = r.launch(Kind::CARRIER, 186, true);
  // Two tubes at once: they climb side by side and never touch each other's state.
  float climb = (186.0f + 246.0f) / RetroTorpedo::k_speed;
  while (b.pos.x - b.ActualSpeed * climb > 0) r.h.step();
  // The boat is now one climb away from x = 0: the torpedoes have 186 + 246 = 432 units to rise,
  // and the wait lasted until the boat's remaining distance fitted that time. Firing earlier would
  // let them pass ahead of it.
  r.game().OnFireTorp();
  r.game().OnFireTorp();
  r.h.step(2);
  ASSERT_EQ(r.tube(0).state, TState::RUNNING);
  ASSERT_EQ(r.tube(1).state, TState::RUNNING);
  int frames = 0;
  while (b.health == b.HitsToSink && frames++ < 240) r.h.step();
  // The loop ends at the first loss of health. One more step leaves room for the second torpedo's
  // contact, so both hits are in the total of two.
  r.h.step();
  EXPECT_EQ(b.health, b.HitsToSink - 2);
  for (int i = 0; i < 2; ++i) EXPECT_NE(r.tube(i).state, TState::RUNNING) << i;
  EXPECT_EQ(r.tube(0).transform().local_position(), RetroTorpedo::k_parking);
  EXPECT_EQ(effects_running(effects(r), RetroEffects::EffectTypes::ShipHitExplosion), 2);
  EXPECT_EQ(engine::audio(r.h.world())->play_count("retro_ship_hit"), 2u);
}

TEST(RetroDepthCharge, AtTheBottomItRestsUnseenAndHarmless) {
  Retro r;
  r.quiet();
  // Moves the submarine out of the charge's column at x = 0. The position is set in SubPos and on
  // the object's transform, so the two agree.
  r.game().SubPos.x = 300;
  r.game().SubObject->transform().set_local_position(r.game().SubPos);
  // Released 84 units above the resting height of -384, so one second is enough for it to reach
  // the bottom.
  RetroChargePool::Fire({0, -300, 0});
  r.h.step_seconds(1.0f);
  RetroDepthCharge* c = RetroChargePool::ChargePool[0].get();
  EXPECT_EQ(c->state, CState::IDLE);
  EXPECT_EQ(c->pos, glm::vec3(0, -384, 0));
  EXPECT_FALSE(c->OurSprite->enabled());
  EXPECT_EQ(Score::health, 6);
  EXPECT_EQ(effects_running(effects(r), RetroEffects::EffectTypes::MineExplosion), 0);
}

TEST(RetroDepthCharge, OnTheSubmarineAtHealthOneItEndsTheGame) {
  Retro r;
  r.quiet();
  // One hit is then enough to take health to 0, so the same contact shows both the submarine
  // explosion and the change to game over.
  Score::SetHealth(1);
  RetroChargePool::Fire({0, -200, 0});
  r.h.step_seconds(1.0f);
  EXPECT_EQ(Score::health, 0);
  EXPECT_EQ(Hud::instance->HealthCount->text(), "0");
  EXPECT_EQ(effects_running(effects(r), RetroEffects::EffectTypes::SubHitExplosion), 1);
  EXPECT_EQ(RetroGame::state, RetroGame::gamestate::IN_GAMEOVER);
  EXPECT_EQ(RetroChargePool::ChargePool[0]->transform().local_position(), RetroDepthCharge::k_parking_after_hit);
}

TEST(RetroChargePool, TwentyFallAtOnceAndAFurtherReleaseIsDropped) {
  Retro r;
  r.quiet();
  // Spreads the charges 40 units apart, from x = -400 to x = 360, so that all twenty pool slots
  // are falling at the same time.
  for (int i = 0; i < 20; ++i) RetroChargePool::Fire({-400.0f + 40.0f * static_cast<float>(i), 100, 0});
  EXPECT_EQ(r.charges_falling(), 20);
  // No slot is idle, so this release takes none over: both the falling count and the release count
  // stay at 20.
  RetroChargePool::Fire({0, 100, 0});
  r.h.step();
  EXPECT_EQ(r.charges_falling(), 20);
  EXPECT_EQ(r.releases(), 20u);
  EXPECT_EQ(RetroChargePool::ChargePool[19]->object().name(), "Charge19");
}

TEST(RetroEffects, WithAllSixShowingAFurtherOneIsNotShownAndEachGoesAfterItsDuration) {
  Retro r;
  r.quiet();
  RetroEffects& fx = effects(r);
  for (int i = 0; i < 6; ++i)
    EXPECT_NE(fx.Fire(RetroEffects::EffectTypes::SubHitExplosion, {0, 0, 0}), nullptr);
  EXPECT_EQ(fx.Fire(RetroEffects::EffectTypes::SubHitExplosion, {0, 0, 0}), nullptr);
  // Any other type takes the mine explosions.
  EXPECT_NE(fx.Fire(static_cast<RetroEffects::EffectTypes>(7), {0, 0, 0}), nullptr);
  EXPECT_EQ(effects_running(fx, RetroEffects::EffectTypes::MineExplosion), 1);
  // The wait is taken from the effect's own Duration, with 0.05 s, about three frames, added so
  // that the end does not hang on frame rounding.
  r.h.step_seconds(fx.PoolSubHitExplosion[0]->Duration + 0.05f);
  EXPECT_EQ(effects_running(fx, RetroEffects::EffectTypes::SubHitExplosion), 0);
  EXPECT_FALSE(fx.PoolSubHitExplosion[0]->object().active_self());
}

TEST(RenderQueue, GivesTheEffectItsOwnMaterialAndTheEnemyWeaponLayer) {
  Retro r;
  RetroEffects& fx = effects(r);
  // Two explosions of one type are needed, because the check below compares the materials of two
  // copies from the same pool.
  fx.Fire(RetroEffects::EffectTypes::MineExplosion, {0, 0, 0});
  fx.Fire(RetroEffects::EffectTypes::MineExplosion, {0, 0, 0});
  r.h.step();  // the copies start when first shown
  engine::Object& e = fx.PoolMineExplosion[0]->object();
  auto* ps = e.get_in_children<engine::ParticleSystem>(true);
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->sorting_layer(), "RetroEnemyWeapon");
  ASSERT_TRUE(ps->shared_material());
  EXPECT_EQ(ps->render_queue(), 3000);
  auto* other = fx.PoolMineExplosion[1]->object().get_in_children<engine::ParticleSystem>(true);
  // Different material pointers mean that a change to one copy's material does not reach the
  // other's.
  EXPECT_NE(ps->shared_material(), other->shared_material());
  EXPECT_TRUE(r.h.world().system<engine::ui::UiSystem>()->sorting_layers().contains("RetroEnemyWeapon"));
}

TEST(RetroTorpedo, SparksOfAMineExplosionHittingItAreLogged) {
  Retro r;
  r.quiet();
  r.game().OnFireTorp();
  r.h.step(20);  // climbing
  ASSERT_EQ(r.tube(0).state, TState::RUNNING);
  // Rules out an earlier collision line, so the one found at the end must come from the explosion
  // placed 30 units above the climbing torpedo.
  EXPECT_FALSE(r.h.logged("OnCollisionEnter"));
  effects(r).Fire(RetroEffects::EffectTypes::MineExplosion, r.tube(0).pos + glm::vec3(0, 30, 0));
  r.h.step(20);
  EXPECT_TRUE(r.h.logged("OnCollisionEnter"));
}

}  // namespace

/*
 * Moves the player's torpedoes and the enemy's depth charges, resolves what they hit and plays the
 * explosions, all from objects that are reused. Fire() only marks a torpedo or charge as fired;
 * its next update() shows it and the following ones move it until it leaves the field or a contact
 * ends its run, which returns it to IDLE. An IDLE charge or explosion can be picked again by its
 * pool, while an IDLE torpedo waits for RetroGame to arm it. The pools are filled in start(), and
 * an empty pool fires nothing.
 */
#include "game/retro/retro_weapons.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "game/battle/score.h"
#include "game/retro/names.h"
#include "game/shell/diagnostics.h"

namespace {

void play_once(engine::Object& o, const engine::AudioClipPtr& clip) {
  if (!clip) return;
  if (auto* src = o.get<engine::AudioSource>()) src->play_one_shot(clip);
}

// The picture and the contact volume of a torpedo or charge come and go together.
void set_shown(engine::Object& o, engine::ui::Sprite* sprite, bool on) {
  if (sprite != nullptr) sprite->set_enabled(on);
  if (auto* c = o.get<engine::Collider>()) c->set_enabled(on);
}

}  // namespace

// --- RetroTorpedo ---------------------------------------------------------------------------

RetroTorpedo::RetroTorpedo() {
  // Effects whose particles collide send this; it only ever shows up in the log.
  receive(retro::names::OnParticleCollision, [] { D::logx("OnCollisionEnter"); });
}

void RetroTorpedo::show(bool on) { set_shown(object(), OurSprite.get(), on); }

void RetroTorpedo::start() {
  show(false);
  pos = k_parking;
  transform().set_local_position(pos);
  state = torpedostate::IDLE;
}

// Neither moves nor shows the torpedo: the launch position is read in the next update(), so it
// follows the submarine up to that moment. The state is not checked here; OnFireTorp passes only
// ARMED tubes.
void RetroTorpedo::Fire() {
  play_once(object(), SFX_Launch);
  if (auto* t = ParticleTrail.get()) t->play();
  state = torpedostate::FIRE;
}

void RetroTorpedo::update() {
  if (state == torpedostate::FIRE) {
    show(true);
    if (engine::Object* lp = LaunchPoint.get()) {
      // The launch point rides on the submarine; the torpedo starts from it in its own frame.
      engine::Transform* parent = transform().parent();
      glm::vec3 world_pos = lp->transform().position();
      pos = parent ? parent->inverse_transform_point(world_pos) : world_pos;
    }
    transform().set_local_position(pos);
    state = torpedostate::RUNNING;
  } else if (state == torpedostate::RUNNING) {
    // At 200 units a second, a start from y = -200 reaches the top at 220 after 2.1 seconds.
    pos.y += k_speed * delta_time();
    if (pos.y >= k_top) {
      show(false);
      if (auto* t = ParticleTrail.get()) t->stop();
      pos = k_parking;
      state = torpedostate::IDLE;
    }
    transform().set_local_position(pos);
  }
}

void RetroTorpedo::on_trigger_enter(const engine::TriggerEvent& e) {
  namespace n = retro::names;
  if (state == torpedostate::IDLE || state == torpedostate::ARMED) return;  // spent earlier in this step
  if (e.other_tag == n::RetroFriendly || e.other_tag == n::RetroTorpedo) return;
  if (auto* t = ParticleTrail.get()) t->stop();
  // No effect and no points here: the charge's own handler sees to both for this contact.
  if (e.other_tag == n::RetroEnemyWeapon) {
    // Met a charge: both go, and the torpedo stays where they met, unseen, until it is fired again.
    state = torpedostate::IDLE;
    show(false);
    return;
  }
  // Any tag left over counts as a ship. The effect needs pos before it is parked, and takes it as
  // its own local position, so both parents must share a frame.
  if (RetroEffects* fx = RetroEffectsObject.get()) fx->Fire(RetroEffects::EffectTypes::ShipHitExplosion, pos);
  pos = k_parking;
  transform().set_local_position(pos);
  state = torpedostate::IDLE;
  show(false);
}

// --- RetroDepthCharge -----------------------------------------------------------------------

void RetroDepthCharge::show(bool on) { set_shown(object(), OurSprite.get(), on); }

void RetroDepthCharge::start() {
  show(false);
  pos = k_parking;
  transform().set_local_position(pos);
  state = State::IDLE;
}

// Unlike a torpedo, a charge takes its place at once, since the caller gives it. Leaving IDLE here
// keeps the pool from handing out the same charge twice.
void RetroDepthCharge::Fire(glm::vec3 StartPos) {
  play_once(object(), SFX_Launch);
  pos = StartPos;
  transform().set_local_position(pos);
  if (auto* t = ParticleTrail.get()) t->play();
  state = State::FIRE;
}

void RetroDepthCharge::update() {
  if (state == State::FIRE) {
    show(true);
    state = State::RUNNING;
  } else if (state == State::RUNNING) {
    pos.y -= k_speed * delta_time();
    if (pos.y <= k_bottom) {
      // It rests unseen at the bottom edge, harmless.
      pos.y = k_bottom;
      show(false);
      if (auto* t = ParticleTrail.get()) t->stop();
      state = State::IDLE;
    }
    transform().set_local_position(pos);
  }
}

// Goes IDLE so that a second contact in the same step is dropped, and fires the effect before pos
// is overwritten by the parking place. The effect is an int because RetroEffects is only forward
// declared where this class is declared.
void RetroDepthCharge::explode(int effect) {
  state = State::IDLE;
  show(false);
  if (auto* t = ParticleTrail.get()) t->stop();
  if (RetroEffects* fx = RetroEffectsObject.get()) fx->Fire(static_cast<RetroEffects::EffectTypes>(effect), pos);
  pos = k_parking_after_hit;
  transform().set_local_position(pos);
}

void RetroDepthCharge::on_trigger_enter(const engine::TriggerEvent& e) {
  namespace n = retro::names;
  if (state == State::IDLE) return;
  // A torpedo hit scores 10; a hit on the submarine costs one health, which RetroGame checks for
  // zero. Other tags are ignored, so a charge falls on past the ships.
  if (e.other_tag == n::RetroTorpedo) {
    explode(static_cast<int>(RetroEffects::EffectTypes::MineExplosion));
    Score::Addscore(10);
  } else if (e.other_tag == n::RetroFriendly) {
    explode(static_cast<int>(RetroEffects::EffectTypes::SubHitExplosion));
    Score::AddHealth(-1);
  }
}

// --- RetroChargePool ------------------------------------------------------------------------

std::array<engine::Ref<RetroDepthCharge>, RetroChargePool::MaxCharges> RetroChargePool::ChargePool{};

void RetroChargePool::start() {
  // The pool is static and outlives the scene, so old references go first; if the template is
  // missing, the pool stays empty and Fire() does nothing.
  ChargePool = {};
  if (world().find(retro::names::ChargeTemplate) == nullptr) {
    D::error("RetroChargePool: no scene object '{0}' to copy", retro::names::ChargeTemplate);
    return;
  }
  for (int i = 0; i < MaxCharges; ++i) {
    engine::Ref<engine::Object> copy = engine::ui::add_child(object(), retro::names::ChargeTemplate);
    engine::Object* c = copy.get();
    if (c == nullptr) continue;
    c->set_name(std::string(retro::names::Charge) + std::to_string(i));
    RetroDepthCharge* charge = c->get<RetroDepthCharge>();
    // Hidden now rather than when the copy's own start() runs, so it is not seen or touched in
    // between.
    if (charge != nullptr) charge->show(false);
    ChargePool[static_cast<std::size_t>(i)] = charge;
  }
}

void RetroChargePool::Fire(glm::vec3 StartPos) {
  for (auto& r : ChargePool)
    if (RetroDepthCharge* c = r.get(); c && c->state == RetroDepthCharge::State::IDLE) {
      c->Fire(StartPos);
      return;
    }
}

// --- RetroEffect and RetroEffects -----------------------------------------------------------

engine::Object* RetroEffect::Fire(glm::vec3 StartPos) {
  transform().set_local_position(StartPos);
  play_once(object(), SFX_Launch);
  if (auto* ps = object().get_in_children<engine::ParticleSystem>(true)) {
    ps->stop(true);
    ps->play();
  }
  state = State::RUNNING;
  // RetroEffects::Fire picks only IDLE effects, so one in use is not restarted while its timer is
  // pending; Deactivate() then gives the slot back.
  invoke("Deactivate", Duration, [this] { Deactivate(); });
  return &object();
}

void RetroEffect::Deactivate() {
  state = State::IDLE;
  if (auto* ps = object().get_in_children<engine::ParticleSystem>(true)) ps->stop();
  object().set_active(false);
}

void RetroEffects::start() {
  const auto& names = retro::names::effects;
  for (int idx = 0; idx < MaxOfAEffect; ++idx) {
    CreateEffect(idx, PoolMineExplosion, names[0]);
    CreateEffect(idx, PoolSubHitExplosion, names[1]);
    CreateEffect(idx, PoolShipHitExplosion, names[2]);
  }
}

// Each call fills one slot. Without a template the slot stays empty and is skipped when firing;
// the component is fetched before the copy is switched off.
void RetroEffects::CreateEffect(int idx, Pool& pool, std::string_view EffectType) {
  if (world().find(EffectType) == nullptr) {
    D::error("RetroEffects: no scene object '{0}' to copy", EffectType);
    return;
  }
  engine::Ref<engine::Object> copy = engine::ui::add_child(object(), EffectType);
  engine::Object* c = copy.get();
  if (c == nullptr) return;
  c->set_name(std::string(EffectType) + std::to_string(idx));
  pool[static_cast<std::size_t>(idx)] = c->get<RetroEffect>();
  c->set_active(false);
}

engine::Object* RetroEffects::Fire(EffectTypes type, glm::vec3 StartPos) {
  Pool* pool = &PoolMineExplosion;
  if (type == EffectTypes::SubHitExplosion) pool = &PoolSubHitExplosion;
  else if (type == EffectTypes::ShipHitExplosion) pool = &PoolShipHitExplosion;
  for (auto& r : *pool)
    if (RetroEffect* fx = r.get(); fx && fx->state == RetroEffect::State::IDLE) {
      // Idle effects are inactive, so the object is switched on before its sound, particles and
      // timer are started.
      fx->object().set_active(true);
      return fx->Fire(StartPos);
    }
  return nullptr;
}

// --- RenderQueue ----------------------------------------------------------------------------

void RenderQueue::start() {
  engine::ParticleSystem* ps = object().get_in_children<engine::ParticleSystem>(true);
  if (auto* r = object().get<engine::MeshRenderer>()) {
    // A copy of its own, since changing the queue on a shared material would change everything
    // else drawn with it.
    mMat = std::make_shared<engine::Material>(*r->shared_material());
    mMat->render_queue = renderQueue;
    r->set_shared_material(mMat);
  } else if (ps != nullptr) {
    mMat = ps->shared_material() ? std::make_shared<engine::Material>(*ps->shared_material())
                                 : std::make_shared<engine::Material>(engine::Material{.blend = engine::Blend::Alpha});
    mMat->render_queue = renderQueue;
    ps->set_shared_material(mMat);
  }
  if (ParticlesInForeground && ps != nullptr) ps->set_sorting_layer(std::string(retro::names::RetroEnemyWeapon));
}

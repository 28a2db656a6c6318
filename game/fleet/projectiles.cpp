/*
 * Flies three kinds of projectile at the submarine and settles how each one ends. Reaching the hit
 * plane costs health and sets off a pooled explosion, while a contact on the way gives points and
 * the same kind of explosion. The depth charge and the missile are destroyed when done and use
 * spent_ to ignore later contacts. The gun shell belongs to a pool, so it begins with a Fire
 * message instead of start() and ends by being switched off.
 */
#include "game/fleet/projectiles.h"

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/physics/body.h"
#include "engine/render/mesh_renderer.h"
#include "game/battle/game.h"
#include "game/battle/feedback.h"
#include "game/battle/gen.h"
#include "game/battle/names.h"
#include "game/battle/pool_manager.h"
#include "game/battle/score.h"
#include "game/fleet/vessel.h"

namespace {

void switch_model_on(engine::Object& o) {
  o.each_in_children<engine::MeshRenderer>([](engine::MeshRenderer& m) { m.set_enabled(true); }, true);
}

void play_once(engine::Object& o, const engine::AudioClipPtr& clip) {
  if (!clip) return;
  if (auto* src = o.get<engine::AudioSource>()) src->play_one_shot(clip);
}

void silence(engine::Object& o) {
  if (auto* src = o.get<engine::AudioSource>()) src->stop();
}

// The submarine is hit once a projectile's z comes down to 20.
constexpr float k_hit_z = 20.0f;

}  // namespace

// --- DepthCharge ------------------------------------------------------------------------------

void DepthCharge::start() {
  if (auto* body = object().get<engine::Body>()) {
    body->set_velocity({0, 0, 0});
    body->set_angular_velocity({0, 0, 0});
    // The old motion is cleared first, so the charge leaves with just the ballistic velocity
    // towards the player target.
    body->set_velocity(Gen::BallisticVel(object(), fleet::k_player_target, 9.0f));
  }
  switch_model_on(object());
  state = depthchargestate::RUNNING;
  play_once(object(), Sfx_depth1);
  play_once(object(), world().random().range(0, 1000) <= 500 ? Sfx_whistle2 : Sfx_whistle1);
  transform().set_euler({0, 0, 90});
}

void DepthCharge::update() {
  // With the battle stopped, the arrival test below is skipped too, so a charge can't cost health
  // any more.
  if (!Game::game_running()) {
    silence(object());
    return;
  }
  if (state == depthchargestate::RUNNING) {
    glm::vec3 p = transform().position();
    // Tested before the height: a charge that is past the plane and below the water in the same
    // frame counts as a hit.
    if (p.z <= k_hit_z) {
      explode(true);
    } else if (p.y <= 0) {
      // Came down short of the submarine: gone without a blast, but close enough to hear.
      Feedback::NearMiss(p);
      state = depthchargestate::IDLE;
      remove_root();
    }
  }
  transform().rotate_euler(glm::vec3(30, 200, 20) * delta_time());
}

void DepthCharge::on_contact(const engine::Contact&) {
  if (spent_) return;
  Feedback::Points(100, transform().position());
  Score::Addscore(100);
  explode(false);
}

void DepthCharge::explode(bool on_submarine) {
  glm::vec3 at = transform().position();
  if (on_submarine) {
    Score::AddHealth(-1);
    // The blast is placed on the hit plane at height 6, whatever the charge's own height. One that
    // got to z 19.7 at x 4 bursts at (4, 6, 20).
    at = {at.x, 6, k_hit_z};
  }
  PoolManager::Activate(PoolName::ChargeExplosion, at, transform().rotation(), 3.0f, battle::names::Explode, 0);
  state = depthchargestate::IDLE;
  remove_root();
}

void DepthCharge::remove_root() {
  spent_ = true;
  // Destroying the root set by the ship takes the whole dropped object along, even if this
  // behaviour sits on a child of it.
  if (root) destroy(root);
  else destroy(object());
}

// --- Shell ------------------------------------------------------------------------------------

Shell::Shell() {
  receive(battle::names::Fire, [this](int) { Fire(); });
}

void Shell::Fire() {
  transform().look_at(fleet::k_player_target);
  glm::vec3 f = transform().forward();
  // Replaces the vertical part of the aim with the fixed slope. An aim of (0, -0.2, -0.98) becomes
  // (0, 0.12, -0.98), about 7 degrees upwards.
  transform().set_rotation(engine::math::look_rotation({f.x, k_slope, f.z}));
  switch_model_on(object());
  state = Shellstate::RUNNING;
  if (auto* body = object().get<engine::Body>()) {
    // A reused shell may still carry speed from its last flight, which would add to the new push.
    body->set_velocity({0, 0, 0});
    body->set_angular_velocity({0, 0, 0});
    // The push follows the raised heading, so it has to come before the final look_at() turns the
    // model back to the target.
    body->add_force(transform().forward() * k_push, engine::ForceMode::Force);
  }
  play_once(object(), world().random().range(0, 1000) <= 500 ? Sfx_Fire2 : Sfx_Fire1);
  play_once(object(), world().random().range(0, 1000) <= 500 ? Sfx_whistle2 : Sfx_whistle1);
  // The model points at the target while the body flies along the raised heading.
  transform().look_at(fleet::k_player_target);
}

void Shell::update() {
  if (!Game::game_running()) {
    silence(object());
    return;
  }
  if (state != Shellstate::RUNNING) return;
  glm::vec3 p = transform().position();
  if (p.z <= k_hit_z) explode(true);
  // Fallen short: inert, it drops on until the pool takes it back.
  else if (p.y <= 0) {
    Feedback::NearMiss(p);
    state = Shellstate::IDLE;
  }
}

void Shell::on_contact(const engine::Contact&) {
  // An exploded shell is inactive, and that stands in for a spent flag, which would need clearing
  // at each reuse.
  if (!object().active_in_hierarchy()) return;
  Feedback::Points(200, transform().position());
  Score::Addscore(200);
  explode(false);
}

void Shell::explode(bool on_submarine) {
  glm::vec3 at = transform().position();
  if (on_submarine) {
    Score::AddHealth(-1);
    at = {at.x, 6, k_hit_z};
  }
  PoolManager::Activate(PoolName::ChargeExplosion, at, transform().rotation(), 5.0f, battle::names::Explode, 0);
  state = Shellstate::IDLE;
  // Back to the pool at once; the pool's own switch-off later finds it already off.
  object().set_active(false);
}

// --- AT4Shell ---------------------------------------------------------------------------------

void AT4Shell::start() {
  state = State::RUNNING;
  // A deadline, not a duration: ten seconds after launch fixed_update() removes the missile
  // without blast, points or damage.
  runtime = static_cast<float>(now()) + 10.0f;
  transform().look_at(fleet::k_player_target);
}

// Missiles fly on whether the battle runs or not.
void AT4Shell::fixed_update() {
  if (state != State::RUNNING) return;
  if (static_cast<float>(now()) > runtime) {
    finish();
    return;
  }
  glm::vec3 p = transform().position();
  if (p.z <= k_hit_z) {
    Score::AddHealth(-1);
    // Unlike the charge and the shell, the missile bursts at its own height; only z is set to the
    // hit plane.
    PoolManager::Activate(PoolName::ChargeExplosion, {p.x, p.y, k_hit_z}, transform().rotation(), 5.0f,
                          battle::names::Explode, 0);
    finish();
  }
}

void AT4Shell::on_contact(const engine::Contact&) {
  if (spent_) return;
  Feedback::Points(100, transform().position());
  Score::Addscore(100);
  PoolManager::Activate(PoolName::ChargeExplosion, transform().position(), transform().rotation(), 5.0f,
                        battle::names::Explode, 0);
  finish();
}

void AT4Shell::finish() {
  // Set before the destroy request, so a contact arriving after any of the three endings is
  // ignored.
  spent_ = true;
  state = State::IDLE;
  destroy(object());
}

/*
 * Turns touches in the sky area into shots and shapes the pooled bullets. In each frame of a
 * running, unpaused battle getinput offers the sky touches to firecanon, where nextfire lets one
 * through per interval. PoolManager hands out the bullet and is given Init to pass on, which
 * restores the size that on_contact shrank.
 */
#include "game/battle/canon.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/physics/body.h"
#include "engine/render/camera_component.h"
#include "engine/render/particle_system.h"
#include "game/battle/game.h"
#include "game/battle/gen.h"
#include "game/battle/names.h"
#include "game/battle/pause.h"
#include "game/battle/pool_manager.h"

int Canon::aircraft_shot_down = 0;
int Canon::torpedoes_shot_down = 0;
int Canon::crates_collected = 0;

void Canon::start() {
  aircraft_shot_down = torpedoes_shot_down = crates_collected = 0;
  nextfire = 0;
}

void Canon::update() {
  // Nothing of the player's fires while the battle is paused.
  if (!Game::game_running() || Pause::paused()) return;
  getinput();
}

void Canon::getinput() {
  fingercount = 0;
  // Every touch is looked at; those in the torpedo area are the submarine's and are skipped here.
  for (const engine::Touch& t : world().input().touches()) {
    glm::vec2 p = t.position;
    // A lone touch that has just ended leaves the count at 0 and fires nothing.
    if (t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled) ++fingercount;
    if (fingercount >= 1 && p.y > Gen::controlsplit) firecanon(p.x, p.y);
  }
}

void Canon::firecanon(float x, float y) {
  float t = static_cast<float>(now());
  if (t <= nextfire) return;
  // Set before the bullet goes out, so a second sky touch in the same frame is turned away; a shot
  // at 2.0 s blocks the gun up to and including 2.125 s.
  nextfire = t + firerate;
  const engine::CameraComponent* cam = engine::main_camera(world());
  if (cam == nullptr) return;
  engine::math::Ray ray = cam->screen_point_to_ray({x, y});
  glm::vec3 q = ray.point(k_flak_distance);
  PoolManager::Activate(PoolName::Flak, q, {1, 0, 0, 0}, k_flak_life, nullptr, 0);
  glm::quat facing = engine::math::look_rotation(ray.direction);
  if (engine::Object* b = PoolManager::Activate(PoolName::Bullet, k_muzzle, facing, k_bullet_life, battle::names::Init, 0)) {
    // A bullet taken over while still flying starts again from rest before its push.
    if (auto* body = b->get<engine::Body>()) {
      body->set_velocity({0, 0, 0});
      body->set_angular_velocity({0, 0, 0});
      // One 0.02 s step of 9000 on a mass of 1 gives 180 units a second, or 234 units in the
      // bullet's 1.3 s life.
      body->add_force(ray.direction * k_push, engine::ForceMode::Force);
    }
  }
  if (engine::Object* m = Mount.get()) m->transform().set_rotation(facing);
  if (auto* f = MuzzleFlash.get()) {
    f->stop(true);
    f->play();
    f->emit(6);
  }
  if (auto* src = object().get<engine::AudioSource>(); src && Sfx_Fire) src->play_one_shot(Sfx_Fire);
}

Bullet::Bullet() {
  receive(battle::names::Init, [this](int) { Init(); });
}

void Bullet::Init() {
  // A reused bullet may still have the spark's size from its last hit.
  transform().set_local_scale(k_streak);
  if (auto* src = object().get<engine::AudioSource>()) src->play();
}

void Bullet::on_contact(const engine::Contact&) { transform().set_local_scale(k_spark); }

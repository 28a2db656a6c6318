/*
 * Carries an enemy torpedo from launch to one of three ends: arrival at z 0, a hit by a gunshot or
 * another torpedo, or the end of its lifetime. start() fixes the heading and the clocks, update()
 * moves it and tests arrival before lifetime, and on_contact() awards the points. Each ending sets
 * spent_, so contacts that still come in afterwards score nothing. The tracking behaviour at the
 * end is separate and copies another object's position every frame.
 */
#include "game/fleet/enemy_torpedo.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/render/camera_component.h"
#include "game/battle/canon.h"
#include "game/battle/names.h"
#include "game/battle/pool_manager.h"
#include "game/battle/feedback.h"
#include "game/battle/score.h"
#include "game/fleet/names.h"
#include "game/fleet/vessel.h"

void EnemyTorpedo::start() {
  // Nose first at where the camera stands: it faces the camera and turns its back to it.
  const engine::CameraComponent* cam = engine::main_camera(world());
  glm::vec3 eye = cam != nullptr ? cam->object().transform().position() : glm::vec3(0, 6, 19.92f);
  transform().look_at(eye);
  // After the half turn, forward points away from the camera, which is why update() subtracts it
  // to close in.
  transform().rotate_euler({0, 180, 0});
  if (level_) {
    glm::vec3 e = transform().local_euler();
    transform().set_local_euler({0, e.y, e.z});
  }
  state = torpedostate::RUNNING;
  float t = static_cast<float>(now());
  dietime = t + k_life;
  gap = 1.0f;
  playtime = t + gap;
}

// Torpedoes already under way keep running after the battle ends.
void EnemyTorpedo::update() {
  if (state != torpedostate::RUNNING) return;
  glm::vec3 p = transform().position() - transform().forward() * k_speed * delta_time();
  transform().set_position(p);
  float t = static_cast<float>(now());
  if (p.z <= 0) {
    state = torpedostate::IDLE;
    explode(true);
    return;
  }
  if (t >= dietime) {
    state = torpedostate::IDLE;
    spent_ = true;
    destroy(object());
    return;
  }
  if (t >= playtime) {
    // The pings quicken as it closes in, down to five a second.
    if (auto* src = object().get<engine::AudioSource>(); src && SFX_Sonar) src->play_one_shot(SFX_Sonar);
    // Starting from 1.0, the gap shrinks by 0.1 a ping; 0.3 still passes the test and becomes 0.2,
    // where it stays, so it can't reach zero.
    if (gap > 0.25f) gap -= 0.1f;
    playtime = t + gap;
  }
}

void EnemyTorpedo::on_contact(const engine::Contact& c) {
  if (spent_ || (c.other_layer != k_layer_gunshot && c.other_layer != k_layer_torpedo)) return;
  state = torpedostate::IDLE;
  Feedback::Points(500, transform().position());
  Score::Addscore(500);
  if (c.other_layer == k_layer_gunshot) ++Canon::torpedoes_shot_down;
  explode(false);
}

void EnemyTorpedo::explode(bool on_submarine) {
  spent_ = true;
  glm::vec3 p = transform().position();
  glm::vec3 at = on_submarine ? fleet::k_player_target : glm::vec3(p.x, 1, p.z);
  if (on_submarine) Score::AddHealth(-1);
  PoolManager::Activate(PoolName::ChargeExplosion, at, transform().rotation(), 5.0f, battle::names::Explode, 0);
  destroy(object());
}

TrackObject::TrackObject() {
  receive(fleet::names::SetTrackObject, [this](engine::Ref<engine::Object> track) { SetTrackObject(track); });
}

void TrackObject::late_update() {
  if (const engine::Object* t = Track.get()) transform().set_position(t->transform().position());
}

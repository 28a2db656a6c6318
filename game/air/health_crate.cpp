/*
 * A crate starts at a random depth, at the height calc_cone gives for it, and moves only while the
 * battle runs. The first contact bursts it: the effect is created, the hull refilled and the root
 * hidden, then destroyed after a delay. Without a contact, crate_move destroys the root once it is
 * deep enough.
 */
#include "game/air/health_crate.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/render/mesh_renderer.h"
#include "game/air/names.h"
#include "game/battle/game.h"
#include "game/battle/names.h"
#include "game/battle/score.h"
#include "game/battle/tally.h"

HealthCrate::HealthCrate() {
  receive(battle::names::SetRoot, [this](engine::Ref<engine::Object> r) { root = r; });
}

// Until SetRoot has given a root, the crate's own object serves as one.
engine::Object& HealthCrate::root_object() { return root ? *root : object(); }

float HealthCrate::calc_cone(float z) {
  debug_z = z;
  // At z = 100 and 20 degrees this is about 36.4.
  debug_b = std::tan(glm::radians(cone_tan)) * z;
  return debug_b;
}

void HealthCrate::start() {
  cone_tan = 20;
  float z = world().random().range(zmin, zmax);
  startpos = {0, calc_cone(z), z};
  transform().set_position(startpos);
  float dx = world().random().range(-0.01f, 0.01f);
  float dz = world().random().range(-0.01f, 0.01f);
  direction = {dx, -4, dz};
  exploding = false;
  ++BattleTally::crates_called;
}

void HealthCrate::update() {
  if (Game::game_running()) crate_move();
}

void HealthCrate::crate_move() {
  float dt = delta_time();
  engine::Transform& t = transform();
  t.set_position(t.position() + direction * dt);
  t.set_rotation(t.rotation() * engine::math::euler(0, 10 * dt, 1 * dt));
  float y = t.position().y;
  if (y < k_water_line) {
    direction.y = -8;
    if (y < k_gone_below) destroy(root_object());
  }
}

void HealthCrate::on_contact(const engine::Contact&) {
  // Two bodies in one step are two contacts: only the first one opens the crate.
  if (exploding) return;
  explode();
  exploding = true;
}

void HealthCrate::explode() {
  engine::Ref<engine::Object> fx =
      world().create(air::names::healthexplosion, transform().position(), transform().rotation());
  if (fx) destroy(fx, k_effect_seconds);
  if (auto* src = object().get<engine::AudioSource>(); src && Sfx_break) src->play_one_shot(Sfx_break);
  if (auto* r = root_object().get<engine::MeshRenderer>()) r->set_enabled(false);
  // Counted before SetHealth, while the old hull is still known: maxhealth 100 and health 60 add
  // 40.
  BattleTally::health_restored += Score::maxhealth - Score::health;
  Score::SetHealth(Score::maxhealth);
  // Until then the hidden crate still falls, so exploding must stay true to turn away further
  // contacts.
  destroy(root_object(), k_effect_seconds);
}

/*
 * Flies the attack aircraft along shared paths and hands each one to physics once it is shot down.
 * ZeroPaths::start fills the static lines that every Zero reads, so it has to run before a Zero
 * starts; an aircraft that finds no line leaves at once. While the state is RUNNING, update sets
 * position and heading from dist. explode sets IDLE, which ends the path flight, and report_gone
 * tells the controller once, however the aircraft goes.
 */
#include "game/air/zero.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/physics/body.h"
#include "engine/render/particle_system.h"
#include "game/air/names.h"
#include "game/air/path_line.h"
#include "game/fleet/names.h"
#include "game/battle/canon.h"
#include "game/battle/feedback.h"
#include "game/battle/game.h"
#include "game/battle/layers.h"
#include "game/battle/names.h"
#include "game/battle/pool_manager.h"
#include "game/battle/score.h"
#include "game/shell/diagnostics.h"

std::array<engine::Ref<PathLine>, ZeroPaths::k_paths> ZeroPaths::lines{};

void ZeroPaths::start() {
  // Path 3 reads its six controls from Path30 to Path35, and points[i] has room for segments + 1 =
  // 51 samples.
  for (std::size_t i = 0; i < static_cast<std::size_t>(k_paths); ++i)
    lines[i] = &read_path(world(), object(), "ZeroPaths", air::names::Path + std::to_string(i), splinePoints[i],
                          {0, 40, 200}, segments, loop, {1, 0.35f, 0.25f, 1}, points[i]);
}

// Without a line both sample points in update are the aircraft's own position, so Dir is zero and
// it keeps its place and heading.
glm::vec3 Zero::path_point(float t) const {
  const PathLine* l = ZeroPaths::lines[static_cast<std::size_t>(line)].get();
  return l != nullptr ? l->point_at(t) : transform().position();
}

void Zero::start() {
  state = State::RUNNING;
  PropRot = {0, 0, 15};
  if (auto* src = object().get<engine::AudioSource>(); src && Sfx_Engine) {
    src->set_clip(Sfx_Engine);
    src->set_loop(true);
    src->play();
  }
  dist = 0;
  if (auto* s = Smoke.get()) s->stop();
  health = k_health;
  line = world().random().range(0, ZeroPaths::k_paths);
  armed = false;
  removed = false;
  if (!ZeroPaths::lines[static_cast<std::size_t>(line)]) {
    // A scene without flight paths cannot hold an aircraft: it leaves at once, counted out.
    D::error("zero: no flight path {0} in this scene; the aircraft leaves", line);
    state = State::IDLE;
    report_gone();
    destroy(object());
    return;
  }
  transform().set_position(path_point(0));
  if (auto* body = object().get<engine::Body>()) body->set_center_of_mass({1, 0, 3});
}

void Zero::update() {
  if (!Game::game_running()) {
    if (auto* src = object().get<engine::AudioSource>()) src->stop();
    return;
  }
  if (state != State::RUNNING) return;
  // Counted in frames, so it keeps turning while the clock is paused.
  if (engine::Object* p = Prop.get()) p->transform().rotate_euler(PropRot);
  if (dist < 1) {
    dist += delta_time() * k_lap_rate;
    transform().set_position(path_point(dist));
  } else {
    dist = 0;  // the next lap starts from here on the next frame
  }
  p1 = path_point(dist);
  p2 = path_point(dist + 0.02f);
  Dir = p2 - p1;
  if (Dir != glm::vec3(0)) {
    transform().set_rotation(engine::math::look_rotation(Dir));
    transform().rotate_euler({0, 180, 0});
  }
}

void Zero::on_trigger_enter(const engine::TriggerEvent&) { armed = true; }

void Zero::on_trigger_exit(const engine::TriggerEvent&) {
  // Overlapping zones give one torpedo: after entering two, the first exit drops it and clears
  // armed, and the second exit finds nothing armed.
  if (armed) world().create(fleet::names::tigerfishPT, transform().position(), {1, 0, 0, 0});
  armed = false;
}

void Zero::report_gone() {
  if (removed) return;
  Game::RemoveAirplane();
  removed = true;
}

void Zero::on_contact(const engine::Contact& c) {
  if (c.other_layer == k_layer_gunshot) {
    // Ten hits take health from 10 to 0 and the eleventh falls through to the kill. The smoke rate
    // is set after the decrement: 50 - 2 * 9 = 32 after the first hit, 50 after the tenth.
    if (health >= 1) {
      auto* s = Smoke.get();
      if (s != nullptr) s->play();
      --health;
      if (s != nullptr) s->set_emission_rate(50.0f - 2.0f * static_cast<float>(health));
      Feedback::Points(50, transform().position());
      Score::Addscore(50);
      return;
    }
    Feedback::Points(200, transform().position());
    // An aircraft downed is as plain to see as a ship going down.
    Feedback::ShipDown(transform().position());
    Score::Addscore(200);
    auto* body = object().get<engine::Body>();
    if (body != nullptr) {
      // The freeze is lifted before the push, which comes from one unit to the side; explode then
      // stops update from setting the position back onto the path.
      body->set_freeze(engine::Freeze::None);
      body->add_explosion_force(100, transform().position() - glm::vec3(1, 0, 0), 2, 2, engine::ForceMode::Force);
    }
    if (auto* cf = object().get<engine::ConstantForce>()) cf->set_force({0, -20, 0});
    explode();
    // Counted before report_gone sets removed, so one aircraft adds one at most.
    if (!removed) ++Canon::aircraft_shot_down;
    report_gone();
  } else if (c.other_layer == k_layer_sea) {
    // The sea may report further contacts before the object is gone; only the first makes a
    // splash.
    if (splashed_) return;
    splashed_ = true;
    world().create(air::names::SplashEffect, transform().position(), {1, 0, 0, 0});
    report_gone();
    destroy(object());
  }
}

void Zero::explode() {
  PoolManager::Activate(PoolName::ChargeExplosion, transform().position(), transform().rotation(), 5.0f, battle::names::Explode, 0);
  if (auto* f = Fire.get()) {
    f->stop(true);
    f->play();
  }
  state = State::IDLE;
}

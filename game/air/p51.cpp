/*
 * P51Paths reads the scene's control points and shares the finished curve through the static line,
 * so it must start before an aircraft does. A P51 then turns elapsed time into dist, a share of
 * the path from 0 to 1, which sets its position, heading, bank and drop. Without a line the
 * aircraft destroys itself.
 */
#include "game/air/p51.h"

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "game/air/names.h"
#include "game/air/path_line.h"
#include "game/battle/game.h"
#include "game/battle/tables.h"
#include "game/shell/diagnostics.h"

engine::Ref<PathLine> P51Paths::line;

void P51Paths::start() {
  line = &read_path(world(), object(), "P51Paths", air::names::P51Path0, splinePoints, {0, 35, 130}, segments, loop,
                    {0.35f, 0.8f, 1, 1}, points);
}

glm::vec3 P51::path_point(float t) const {
  const PathLine* l = P51Paths::line.get();
  return l != nullptr ? l->point_at(t) : transform().position();
}

void P51::start() {
  state = State::RUNNING;
  PropRot = {0, 0, 15};
  if (auto* src = object().get<engine::AudioSource>(); src && Sfx_Engine) {
    src->set_clip(Sfx_Engine);
    src->set_loop(true);
    src->play();
  }
  dist = 0;
  if (!P51Paths::line) {
    D::error("P51: no supply path in this scene; the aircraft leaves");
    state = State::IDLE;
    destroy(object());
    return;
  }
  transform().set_position(path_point(0));
  LaneZ = 85.0f + 10.0f * static_cast<float>(world().random().range(0, 10));
  Roll = 0;
  RollAmount = 5.0f * world().random().range(1.0f, 6.0f);
  if (Control::perdec(500)) RollAmount = -RollAmount;
  Dropped = false;
  ReleasePoint = world().random().range(0.3f, 0.6f);
}

void P51::update() {
  if (!Game::game_running()) {
    if (auto* src = object().get<engine::AudioSource>()) src->stop();
    return;
  }
  if (state != State::RUNNING) return;
  if (engine::Object* p = Prop.get()) p->transform().rotate_euler(PropRot);
  if (dist < 1) {
    dist += delta_time() * k_speed;
    glm::vec3 at = path_point(dist);
    transform().set_position({at.x, at.y, LaneZ});
    // From 0.6 to 1 takes 5 s at k_speed, so a RollAmount of 20 banks it about 100 degrees.
    if (dist > 0.6f) Roll += RollAmount * delta_time();
  } else {
    dist = 0;
    destroy(object());
  }
  p1 = path_point(dist);
  p2 = path_point(dist + 0.02f);
  Dir = p2 - p1;
  // A zero Dir gives no heading to look along. The rotation is rebuilt each time, so Roll has to
  // hold the whole bank so far, not one frame's step.
  if (Dir != glm::vec3(0)) {
    transform().set_rotation(engine::math::look_rotation(Dir));
    transform().rotate_euler({0, 180, Roll});
  }
  // dist moves in frame-sized steps and may jump past ReleasePoint, hence >=, with Dropped keeping
  // it to one crate.
  if (!Dropped && dist >= ReleasePoint) {
    glm::vec3 at = transform().position();
    world().create(air::names::ConvoyCrate, at, {1, 0, 0, 0});
    Dropped = true;
    // Not numbered: a trace for reading a headless battle's log.
    D::log("P51 drops a convoy crate at {0:0}, {1:0}, {2:0}", at.x, at.y, at.z);
  }
}

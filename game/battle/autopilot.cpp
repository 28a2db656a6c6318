#include "game/battle/autopilot.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/camera_component.h"
#include "game/battle/game.h"
#include "game/battle/gen.h"
#include "game/fleet/vessel.h"

namespace {
constexpr int k_finger_id = 9000;  // out of the way of real fingers
}

glm::vec2 Autopilot::to_screen(const glm::vec3& p, bool& visible) const {
  const engine::CameraComponent* cam = engine::main_camera(world());
  visible = false;
  if (cam == nullptr) return {0, 0};
  const engine::Screen& s = world().screen();
  glm::vec3 sp = cam->world_to_screen(p);
  visible = sp.z > 0 && sp.x >= 0 && sp.x <= static_cast<float>(s.width) && sp.y >= 0 &&
            sp.y <= static_cast<float>(s.height);
  return {sp.x, sp.y};
}

bool Autopilot::pick_sea_target(glm::vec2& screen) {
  std::vector<engine::Object*>& targets = targets_;
  targets.clear();
  world().find_all_with_tag(k_ship_tag, targets);
  std::size_t ships = targets.size();
  world().find_all_with_tag(k_torpedo_tag, targets);
  engine::Object* best = nullptr;
  float best_z = 1e9f;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    engine::Object* o = targets[i];
    glm::vec3 p = o->transform().position();
    bool torpedo = i >= ships;
    // Sinking ships are left alone, and so are torpedoes that climbed out of reach.
    if (torpedo ? p.y > 1.5f : p.y < -1.0f) continue;
    // A friendly ship sunk costs more than any enemy brings.
    if (!torpedo)
      if (const Vessel* v = o->get<Vessel>(); v && v->row().stance == Game::ShipStance::FRIENDLY) continue;
    bool visible;
    glm::vec2 sp = to_screen({p.x, 0, p.z}, visible);
    if (!visible || sp.y > Gen::controlsplit) continue;
    // A torpedo on its way in is always the nearest threat; among ships, the nearest lane.
    float rank = torpedo ? p.z - 1000.0f : p.z;
    if (rank < best_z) {
      best_z = rank;
      best = o;
    }
  }
  if (best == nullptr) return false;
  double t = world().clock().time();
  glm::vec3 p = best->transform().position();
  if (tracked_.get() == best && tracked_time_ >= 0 && t > tracked_time_) {
    tracked_vel_ = (p - tracked_pos_) / static_cast<float>(t - tracked_time_);
  } else if (tracked_.get() != best) {
    tracked_vel_ = {0, 0, 0};
  }
  tracked_ = best;
  tracked_pos_ = p;
  tracked_time_ = t;
  // Lead the target by the time a torpedo needs to get there, twice over so the lead's own
  // distance counts.
  glm::vec3 from = transform().position();
  glm::vec3 aim = p;
  for (int pass = 0; pass < 2; ++pass) {
    float lead = glm::length(glm::vec3(aim.x - from.x, 0, aim.z - from.z)) / torpedo_speed;
    aim = p + glm::vec3(tracked_vel_.x, 0, tracked_vel_.z) * lead;
  }
  bool visible;
  screen = to_screen({aim.x, 0, aim.z}, visible);
  screen.y = std::min(screen.y, Gen::controlsplit - 1.0f);
  return true;
}

bool Autopilot::pick_air_target(glm::vec2& screen) {
  std::vector<engine::Object*>& planes = targets_;
  planes.clear();
  world().find_all_with_tag(k_air_tag, planes);
  for (engine::Object* o : planes) {
    bool visible;
    glm::vec2 sp = to_screen(o->transform().position(), visible);
    if (visible && sp.y > Gen::controlsplit) {
      screen = sp;
      return true;
    }
  }
  return false;
}

void Autopilot::update() {
  engine::Input& in = world().input();
  float now = static_cast<float>(world().clock().time());
  if (!Game::game_running()) {
    if (down_) in.queue_touch_end(k_finger_id + finger_);
    down_ = false;
    return;
  }
  if (now < next_change_) {
    if (down_ && tracked_) {
      glm::vec2 p;
      if (pick_sea_target(p)) in.queue_touch_move(k_finger_id + finger_, p);
    }
    return;
  }
  auto& rng = world().random();
  if (down_) {
    in.queue_touch_end(k_finger_id + finger_);
    down_ = false;
    finger_ = (finger_ + 1) % 4;
    next_change_ = now + rest_time * rng.range(0.6f, 1.4f);
    return;
  }
  glm::vec2 p;
  // Aircraft first: they cost the most when left alone.
  if (pick_air_target(p) || pick_sea_target(p)) {
    in.queue_touch_begin(k_finger_id + finger_, p);
    down_ = true;
    next_change_ = now + hold_time * rng.range(0.6f, 1.4f);
  } else {
    next_change_ = now + 0.2f;
  }
}

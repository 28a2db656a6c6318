#include "game/battle/autopilot.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/world.h"
#include "engine/render/camera_component.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "game/air/zero.h"
#include "game/battle/canon.h"
#include "game/battle/game.h"
#include "game/battle/gen.h"
#include "game/battle/pause.h"
#include "game/battle/score.h"
#include "game/battle/submarine.h"
#include "game/fleet/vessel.h"

namespace {
constexpr int k_finger_id = 9000;  // out of the way of real fingers
constexpr int k_gun_finger_id = 9100;
constexpr const char* k_health_button = "HealthButton";
constexpr const char* k_mine_button = "MineButton";
constexpr const char* k_ui_camera = "UICamera";
}  // namespace

bool Autopilot::ready_button_centre(const char* name, glm::vec2& screen) const {
  engine::Object* o = world().find(name);
  auto* b = o != nullptr ? o->get<engine::ui::Button>() : nullptr;
  if (b == nullptr || !b->interactable()) return false;
  ScreenRect r = Sub::button_rect(o, world().find(k_ui_camera));
  if (r.width <= 0 || r.height <= 0) return false;
  screen = {r.x + r.width / 2, r.y + r.height / 2};
  return true;
}

bool Autopilot::pick_button(glm::vec2& screen) {
  if (Score::health <= crate_at_health && ready_button_centre(k_health_button, screen)) return true;
  return lob_mines && Game::numshipsinplay > 0 && ready_button_centre(k_mine_button, screen);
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

bool Autopilot::over_hud(glm::vec2 screen) const {
  const auto* uis = world().system<engine::ui::UiSystem>();
  return uis != nullptr && uis->widget_at(screen) != nullptr;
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
  return !over_hud(screen);
}

bool Autopilot::gun_screen_point(const glm::vec3& aim, glm::vec2& screen) const {
  const engine::CameraComponent* cam = engine::main_camera(world());
  if (cam == nullptr) return false;
  glm::vec3 d = aim - Canon::k_muzzle;
  float l = glm::length(d);
  if (l < 1e-3f) return false;
  // The gun shoots along the camera ray through the touch, from its own muzzle: the touch for a
  // bullet along d is where the camera sees the direction d.
  bool visible;
  screen = to_screen(cam->object().transform().position() + d / l * 100.0f, visible);
  return visible && screen.y > Gen::controlsplit + 1.0f && !over_hud(screen);
}

bool Autopilot::pick_gun_target(glm::vec2& screen) {
  std::vector<engine::Object*>& targets = targets_;
  targets.clear();
  world().find_all_with_tag(k_torpedo_tag, targets);
  for (const char* tag : k_incoming_tags) world().find_all_with_tag(tag, targets);
  std::size_t incoming = targets.size();
  world().find_all_with_tag(k_crate_tag, targets);
  std::size_t crates = targets.size();
  world().find_all_with_tag(k_air_tag, targets);
  const float bullet_speed = Canon::k_push * engine::Clock::k_fixed_step;  // its mass is 1
  const float reach = bullet_speed * Canon::k_bullet_life;
  double t = world().clock().time();

  // What is on its way in costs hull: the nearest first. Then crates, which win a ship back; then
  // the aircraft still flying, which drop more torpedoes.
  engine::Object* best = nullptr;
  float best_rank = 1e9f;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    engine::Object* o = targets[i];
    glm::vec3 p = o->transform().position();
    if (glm::length(p - Canon::k_muzzle) > reach || p.y < 0.3f) continue;
    float rank;
    if (i < incoming) rank = p.z;
    else if (i < crates) rank = 1000.0f + p.z;
    else if (const Zero* z = o->get<Zero>(); z != nullptr && z->state == Zero::State::RUNNING) rank = 2000.0f + p.z;
    else continue;
    glm::vec2 sp;
    if (!gun_screen_point(p, sp)) continue;
    if (rank < best_rank) {
      best_rank = rank;
      best = o;
    }
  }
  if (best == nullptr) return false;
  glm::vec3 p = best->transform().position();
  if (gun_tracked_.get() == best && gun_time_ >= 0 && t > gun_time_) {
    gun_vel_ = (p - gun_pos_) / static_cast<float>(t - gun_time_);
  } else if (gun_tracked_.get() != best) {
    gun_vel_ = {0, 0, 0};
  }
  gun_tracked_ = best;
  gun_pos_ = p;
  gun_time_ = t;
  // The touch arrives at the next frame and the push acts over the physics step after it.
  const float latency = 2.0f / 60.0f + engine::Clock::k_fixed_step;
  glm::vec3 aim = p;
  for (int pass = 0; pass < 3; ++pass) {
    float lead = glm::length(aim - Canon::k_muzzle) / bullet_speed + latency;
    aim = p + gun_vel_ * lead;
  }
  return glm::length(aim - Canon::k_muzzle) < reach * 0.98f && gun_screen_point(aim, screen);
}

void Autopilot::gun_finger(bool sea_began) {
  engine::Input& in = world().input();
  if (sea_began) {
    if (gun_down_) in.queue_touch_end(k_gun_finger_id);
    gun_down_ = false;
    gun_wait_ = 2;
    return;
  }
  if (gun_wait_ > 0) {
    --gun_wait_;
    return;
  }
  glm::vec2 p;
  if (pick_gun_target(p)) {
    if (gun_down_) in.queue_touch_move(k_gun_finger_id, p);
    else in.queue_touch_begin(k_gun_finger_id, p);
    gun_down_ = true;
  } else if (gun_down_) {
    in.queue_touch_end(k_gun_finger_id);
    gun_down_ = false;
  }
}

void Autopilot::update() {
  engine::Input& in = world().input();
  if (!Game::game_running()) {
    if (down_) in.queue_touch_end(k_finger_id + finger_);
    if (gun_down_) in.queue_touch_end(k_gun_finger_id);
    down_ = gun_down_ = false;
    return;
  }
  if (resume_key_down_) {
    in.queue_key(engine::Key::Escape, false);
    resume_key_down_ = false;
  }
  if (Pause::paused()) {
    // Something paused the battle (a tap that met the pause button): a player would resume it.
    // Held on, the game clock would stand still for the rest of the run.
    if (down_) in.queue_touch_end(k_finger_id + finger_);
    if (gun_down_) in.queue_touch_end(k_gun_finger_id);
    down_ = gun_down_ = false;
    in.queue_key(engine::Key::Escape, true);
    resume_key_down_ = true;
    next_change_ = 0;
    return;
  }
  float now = static_cast<float>(world().clock().time());
  gun_finger(sea_finger(now));
}

bool Autopilot::sea_finger(float now) {
  engine::Input& in = world().input();
  if (now < next_change_) {
    if (down_ && !on_button_ && tracked_) {
      glm::vec2 p;
      if (pick_sea_target(p)) in.queue_touch_move(k_finger_id + finger_, p);
    }
    return false;
  }
  auto& rng = world().random();
  if (down_) {
    in.queue_touch_end(k_finger_id + finger_);
    down_ = false;
    finger_ = (finger_ + 1) % 4;
    next_change_ = now + rest_time * rng.range(0.6f, 1.4f);
    return false;
  }
  glm::vec2 p;
  // A ready button that is worth a press comes before the next torpedo.
  on_button_ = pick_button(p);
  if (on_button_ || pick_sea_target(p)) {
    in.queue_touch_begin(k_finger_id + finger_, p);
    down_ = true;
    next_change_ = now + hold_time * rng.range(0.6f, 1.4f);
    return true;
  }
  next_change_ = now + 0.2f;
  return false;
}

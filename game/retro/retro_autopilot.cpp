/*
 * Plays the Retro submarine by queuing arrow key and touch events. Each update ends the last tap,
 * picks the boat whose predicted position needs the least sideways travel, turns aside if charges
 * threaten the way there, and taps the fire button once the aim is close enough. The steering
 * direction carries over between updates in held_, which hold keeps in step with the queued keys.
 */
#include "game/retro/retro_autopilot.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_system.h"
#include "game/retro/retro_fleet.h"
#include "game/retro/retro_game.h"
#include "game/retro/retro_weapons.h"

namespace {
constexpr int k_finger_id = 9100;  // out of the way of real fingers and the battle's autopilot
}

// Queues events only on a change of direction, and lets the old arrow go before pressing the new
// one: from -1 to 1 it sends Left up, then Right down.
void RetroAutopilot::hold(int dir) {
  if (dir == held_) return;
  engine::Input& in = world().input();
  if (held_ < 0) in.queue_key(engine::Key::Left, false);
  if (held_ > 0) in.queue_key(engine::Key::Right, false);
  if (dir < 0) in.queue_key(engine::Key::Left, true);
  if (dir > 0) in.queue_key(engine::Key::Right, true);
  held_ = dir;
}

bool RetroAutopilot::fire_button_screen(glm::vec2& px) const {
  RetroGame* g = RetroGame::instance.get();
  auto* uis = world().system<engine::ui::UiSystem>();
  if (g == nullptr || uis == nullptr) return false;
  engine::ui::Sprite* b = g->Fire1Button.get();
  if (b == nullptr || !b->visible()) return false;
  const engine::Screen& s = world().screen();
  glm::vec3 sp = uis->touch_camera().world_to_screen(b->transform().position(),
                                                     {static_cast<float>(s.width), static_cast<float>(s.height)});
  px = {sp.x, sp.y};
  return true;
}

void RetroAutopilot::update() {
  engine::Input& in = world().input();
  // Done ahead of the early returns, so a game that stops in mid-tap does not leave the finger
  // down.
  if (finger_down_) {
    in.queue_touch_end(k_finger_id);
    finger_down_ = false;
  }
  RetroGame* g = RetroGame::instance.get();
  if (g == nullptr || !RetroGame::game_running()) {
    hold(0);
    return;
  }
  RetroShipsPool* pool = g->ShipPoolObject.get();
  if (pool == nullptr) return;
  float sub_x = g->SubPos.x, sub_y = g->SubPos.y;

  // The ship whose lead point is nearest, counting the time it takes the torpedo to climb.
  bool found = false;
  float best_x = 0, best_cost = 1e9f;
  for (int k = 0; k < retro_tables::k_kinds; ++k)
    for (const auto& r : pool->pool_of(k)) {
      const RetroBoat* b = r.get();
      if (b == nullptr || b->Medusa || b->state != RetroBoat::State::RUNNING) continue;
      float climb = (b->pos.y - sub_y) / RetroTorpedo::k_speed;
      // With a climb of 2 seconds, a boat at x 100 moving left at 60 has its lead at 100 - 120 =
      // -20.
      float lead = b->pos.x + (b->Direction ? -b->ActualSpeed : b->ActualSpeed) * climb;
      if (std::abs(lead) > RetroGame::k_sub_limit) continue;
      float cost = std::abs(lead - sub_x);
      if (cost < best_cost) {
        best_cost = cost;
        best_x = lead;
        found = true;
      }
    }

  // Steering aims for half the tolerance, 7 units by default, while a shot is allowed at up to 14,
  // so it can fire before it has finished lining up.
  int want = 0;
  if (found && best_x < sub_x - aim_tolerance * 0.5f) want = -1;
  else if (found && best_x > sub_x + aim_tolerance * 0.5f) want = 1;
  // Charges about to land: keep out from under them, giving up the aim if need be.
  auto danger = [&](float x) {
    if (x < -RetroGame::k_sub_limit || x > RetroGame::k_sub_limit) return true;
    for (const auto& r : RetroChargePool::ChargePool) {
      const RetroDepthCharge* c = r.get();
      if (c == nullptr || c->state == RetroDepthCharge::State::IDLE) continue;
      float dy = c->pos.y - sub_y;
      if (dy > -20 && dy < 130 && std::abs(c->pos.x - x) < 52) return true;
    }
    return false;
  };
  constexpr float k_look = 24;  // how far ahead a move is checked, in field units
  int dir = want;
  if (danger(sub_x + static_cast<float>(want) * k_look)) {
    dir = want;
    // Staying put is tried first, then the side away from the target; with no wish to move, left
    // comes before right. If each choice is in danger, dir keeps the wanted direction.
    for (int d : {0, -want == 0 ? -1 : -want, want == 0 ? 1 : want})
      if (!danger(sub_x + static_cast<float>(d) * k_look)) {
        dir = d;
        break;
      }
  }
  hold(dir);

  float now = static_cast<float>(world().clock().time());
  glm::vec2 px;
  if (found && best_cost <= aim_tolerance && g->TorpButtonReady && now >= next_shot_ && fire_button_screen(px)) {
    in.queue_touch_begin(k_finger_id, px);
    finger_down_ = true;
    next_shot_ = now + 0.3f;
  }
}

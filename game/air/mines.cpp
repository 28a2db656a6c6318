#include "game/air/mines.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/physics/body.h"
#include "engine/ui/button.h"
#include "game/air/names.h"
#include "game/battle/game.h"
#include "game/battle/gen.h"
#include "game/battle/names.h"
#include "game/battle/pause.h"
#include "game/battle/pool_manager.h"
#include "game/battle/tally.h"
#include "game/shell/diagnostics.h"

int Mines::minesactive = 0;

Mines::Mines() {
  receive(air::names::OnLaunchMine, [this]() { OnLaunchMine(); });
}

void Mines::start() {
  nextfire = static_cast<float>(now());
  minesactive = 0;
  MineReady = false;
  game_object = world().find(air::names::GameObject);
  if (engine::Object* g = game_object.get()) game_script = g->get_in_children<Game>();
  if (!game_script) D::warn("Mines: no battle controller on an object named 'Game'; the mine button stays off");
  if (!MineLaunchPoint) D::warn("Mines: no MineLaunchPoint set; no mine can be thrown");
}

void Mines::show_ready(bool ready) {
  MineReady = ready;
  if (Game* g = game_script.get())
    if (auto* b = g->MineButton.get()) b->set_interactable(ready);
}

void Mines::update() {
  // Once the battle is over nothing of it answers the player: the button goes dark for good.
  if (!Game::game_running()) {
    show_ready(false);
    return;
  }
  // Like the repair button, it is dark while the battle is paused.
  show_ready(minesactive < k_max_active && now() >= nextfire && !Pause::paused() && MineLaunchPoint);
}

void Mines::OnLaunchMine() {
  // A press that the button shows arrives while the battle runs; nothing is thrown while the clock
  // stands still.
  if (!MineReady || !Game::game_running() || Pause::paused()) return;
  launchmine();
  nextfire = static_cast<float>(now()) + firerate;
  // Spent at once: a second press in this frame finds the launcher off, and so does the button.
  show_ready(false);
}

void Mines::launchmine() {
  engine::Object* from = MineLaunchPoint.get();
  if (from == nullptr) return;
  int k = world().random().range(0, 12);
  engine::Ref<engine::Object> mine = world().create(air::names::Mine, from->transform().position(), {1, 0, 0, 0});
  if (!mine) return;  // create has said why
  // One of the twelve lane depths: 70 to 180 on a landscape screen. A portrait screen puts every
  // lane ten farther, and a mine thrown to 70 there would float on no lane for the whole battle.
  float z = Game::lane_depth(k, Gen::landscape);
  float w = Gen::calc_cone(z);
  float x = world().random().range(-w, w);
  glm::vec3 target{x, 0, z};
  if (auto* body = mine->get<engine::Body>()) {
    body->set_angular_velocity({0, 0, 0});
    body->set_velocity(Gen::BallisticVel(*from, target, k_launch_angle));
  }
  minesactive += 1;
  ++BattleTally::mines_laid;
}

// --- the mine ---------------------------------------------------------------------------------

void Mine::start() {
  bob = 0;
  bobing = false;
  root = &object();
}

void Mine::update() {
  if (!Game::game_running()) return;
  if (!bobing && transform().position().y < 0) splash_down();
  if (bobing) float_step();
}

void Mine::splash_down() {
  // From here on code holds it on the water: the body is switched off and the colliders stay, so
  // ships still run into it. (Switched off, not removed, so a later mine can reuse this one.)
  if (auto* body = object().get<engine::Body>()) body->set_enabled(false);
  bobing = true;
  pos = transform().position();
  rot = engine::math::look_rotation({0, 0, 1});
  engine::Ref<engine::Object> fx = world().create(air::names::MineSplash, pos, {1, 0, 0, 0});
  if (fx) destroy(fx, k_splash_seconds);
  if (auto* src = object().get<engine::AudioSource>(); src && SFX_splash) {
    src->set_clip(SFX_splash);
    src->set_loop(false);
    src->play();
  }
}

void Mine::float_step() {
  // Counted in frames, not seconds: a paused battle's mines go on rocking.
  bob = bob + 1 > 360 ? 0 : bob + 1;
  pos.y = k_bob_height * std::sin(glm::radians(bob));
  // Forward until the whole part of its depth is a multiple of ten: a lane's depth.
  if (static_cast<int>(pos.z) % 10 >= 1) pos.z += k_drift_per_frame;
  transform().set_position(pos);
  transform().set_rotation(engine::math::slerp(transform().rotation(), rot, delta_time()));
}

void Mine::on_contact(const engine::Contact&) {
  // Two bodies touching it in one step still make one explosion and free one place.
  if (exploded_) return;
  exploded_ = true;
  PoolManager::Activate(PoolName::ShipExplosion, transform().position(), transform().rotation(), k_explosion_seconds,
                        battle::names::Explode, 0);
  Mines::minesactive = std::max(0, Mines::minesactive - 1);
  destroy(root ? *root : object());
}

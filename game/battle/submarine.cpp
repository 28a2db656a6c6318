/*
 * Turns touches or controller keys into an aim and launches torpedoes along it, then steers each
 * torpedo's life until it leaves play. Sub::update picks up input, the aiming code stores the
 * heading in rot, and firetorp creates the torpedo with that rotation. The static count
 * TorpedosInPlay links the two classes: firetorp raises it and Torpedo::leave_play lowers it
 * through removetorpedo, which frees a slot for the next shot. Both refresh the HUD.
 */
#include "game/battle/submarine.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/physics/body.h"
#include "engine/render/camera_component.h"
#include "engine/ui/ui.h"
#include "game/battle/game.h"
#include "game/battle/gen.h"
#include "game/battle/names.h"
#include "game/battle/pause.h"
#include "game/battle/pool_manager.h"
#include "game/battle/score.h"

int Sub::TorpedosInPlay = 0;
int Sub::MaxTorpedos = 2;

namespace {
float game_now() { return static_cast<float>(engine::world().clock().time()); }
}  // namespace

// Layout bounds are measured from the centre of the 1024 x 768 layout, so half its size is added
// to reach the bottom left corner before scaling. A 100 x 80 button centred at (400, -300) with
// ratios of 2 gives x = (400 + 512 - 50) * 2 = 1724 and y = (-300 + 384 - 40) * 2 = 88. A missing
// button or empty bounds gives a zero rectangle.
ScreenRect Sub::button_rect(engine::Object* button, engine::Object* ui_camera) {
  if (button == nullptr) return {};
  engine::ui::Bounds b = ui_camera ? engine::ui::relative_bounds(ui_camera->transform(), *button)
                                   : engine::ui::layout_bounds(*button);
  if (b.empty) return {};
  return {(b.centre.x + 512.0f - b.extents.x) * Gen::RatioX, (b.centre.y + 384.0f - b.extents.y) * Gen::RatioY,
          b.size.x * Gen::RatioX, b.size.y * Gen::RatioY};
}

void Sub::start() {
  TorpedosInPlay = 0;
  MaxTorpedos = 2;
  if (Game::extras_avail) MaxTorpedos += 1;
  // The bonuses add up, so the limit is 2, 3 with the extras, 4 in Mayhem and 5 with both.
  if (Game::Mayhem) MaxTorpedos += 2;
  // The HUD may have started first, with the last battle's limit.
  Hud::UpdateTorpedoCount();
  rot = glm::quat(1, 0, 0, 0);
  if (engine::Object* a = world().find("arrow")) arrow = a;
  icade_angle = 0;
  WaterPlane = engine::math::Plane::from_point({0, 1, 0}, {0, 0, 0});
  measure_buttons();
}

void Sub::measure_buttons() {
  HealthButtonRect = button_rect(FireHealthButton.get(), uiCamera.get());
  MineButtonRect = button_rect(FireMineButton.get(), uiCamera.get());
  measured_ratio_ = {Gen::RatioX, Gen::RatioY};
}

void Sub::update() {
  if (!Game::game_running() || Pause::paused()) return;
  // The layout stretches with the screen, so a resized window moves the buttons in pixels.
  if (measured_ratio_ != glm::vec2(Gen::RatioX, Gen::RatioY)) measure_buttons();
  if (Game::iCadeWanted) icade_input();
  getinput();
}

void Sub::icade_input() {
  const engine::Input& in = world().input();
  float dt = delta_time();
  if (in.key(engine::Key::Z)) icade_angle -= 80.0f * dt;
  if (in.key(engine::Key::X)) icade_angle += 80.0f * dt;
  icade_angle = std::clamp(icade_angle, -60.0f, 60.0f);
  if (engine::Object* a = arrow.get()) a->transform().set_rotation(engine::math::euler(0, icade_angle + 180.0f, 0));
  // The torpedo is pushed along its right axis, so its rotation is a quarter turn beyond the
  // arrow's; at angle 0 it runs toward positive z.
  rot = engine::math::euler(0, icade_angle + 270.0f, 0);
  if (in.key(engine::Key::Space)) firetorp();
}

void Sub::getinput() {
  fingercount = 0;
  for (const engine::Touch& t : world().input().touches()) {
    glm::vec2 p = t.position;
    do_arrow_rotation(p.x, p.y);
    // This leaves the loop, so touches listed after one on a button or above the split neither aim
    // nor fire in this frame.
    if (p.y > Gen::controlsplit || MineButtonRect.contains(p) || HealthButtonRect.contains(p)) break;
    if (t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled) ++fingercount;
    // A finger held down asks again every frame; firetorp enforces the interval and the limit.
    if (fingercount >= 1) firetorp();
  }
}

void Sub::do_arrow_rotation(float x, float y) {
  engine::Object* a = arrow.get();
  const engine::CameraComponent* cam = engine::main_camera(world());
  if (a == nullptr || cam == nullptr) return;
  engine::math::Ray ray = cam->screen_point_to_ray({x, y});
  auto hit = WaterPlane.raycast(ray);
  // A ray that misses the water plane leaves the previous aim in force.
  if (!hit) return;
  glm::vec3 q = ray.point(*hit);
  a->transform().look_at(q);
  a->transform().rotate_euler({0, 180, 0});
  glm::vec3 e = a->transform().euler();
  rot = engine::math::euler(e.x, e.y + 90.0f, e.z);
}

void Sub::firetorp() {
  float now = game_now();
  // The interval must have fully passed: after a shot at 10.0 with a rate of 0.4, the next needs a
  // time later than 10.4.
  if (now <= nextfire || TorpedosInPlay >= MaxTorpedos) return;
  engine::Object* a = arrow.get();
  glm::vec3 from = a ? a->transform().position() : transform().position();
  engine::Ref<engine::Object> torp = world().create(battle::names::Tigerfish, from, rot);
  if (torp)
    if (auto* t = torp->get_in_children<Torpedo>(true)) t->root = torp;
  nextfire = now + firerate;
  ++TorpedosInPlay;
  Hud::UpdateTorpedoCount();
}

void Sub::removetorpedo() {
  // The floor keeps a removal with nothing in play from showing more torpedoes than the limit.
  TorpedosInPlay = std::max(0, TorpedosInPlay - 1);
  Hud::UpdateTorpedoCount();
}

// --- Torpedo -------------------------------------------------------------------------------

Torpedo::Torpedo() = default;

void Torpedo::start() {
  startforward = transform().forward();
  object().set_active(true);
  state = torpedostate::RUNNING;
  if (auto* body = object().get<engine::Body>()) body->add_force(transform().right() * 2300.0f, engine::ForceMode::Force);
  // The lifetime runs on the game clock, so a pause does not use it up.
  dietime = game_now() + 7.0f;
}

void Torpedo::update() { torpedo_move(); }

void Torpedo::leave_play() {
  // Going idle first makes later contacts and range checks return without freeing a second slot.
  state = torpedostate::IDLE;
  Sub::removetorpedo();
  if (root) destroy(root);
  else destroy(object());
}

void Torpedo::torpedo_move() {
  if (state == torpedostate::RUNNING && (transform().position().z >= 220.0f || game_now() >= dietime)) leave_play();
  // Setting the same attitude every frame, nose axis down and up axis along the launch forward,
  // undoes any spin from physics. The course comes from the push given in start.
  transform().set_rotation(engine::math::look_rotation({0, -1, 0}, startforward));
}

void Torpedo::on_contact(const engine::Contact&) {
  // One explosion and one freed slot per torpedo, even when it touches two hulls in one step.
  if (state == torpedostate::IDLE) return;
  glm::vec3 at = transform().position();
  glm::quat facing = transform().rotation();
  object().set_active(false);
  PoolManager::Activate(PoolName::ShipExplosion, at, facing, 5.0f, battle::names::Explode, 0);
  leave_play();
}

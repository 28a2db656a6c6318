/*
 * Drives every ship type with one class whose behaviour is chosen by the ship's row: motion, horn,
 * weapon, hit limits and scores. Set-up messages supply root, range, lane and barrages, start()
 * prepares the motion, and update() then runs horn, movement and weapon in turn. Contacts raise
 * the hit count and may switch the state to SINKING, which ends movement and firing and lets the
 * hull go down. Sinking and escaping both report to Game and finish in remove_root(), which sets
 * gone_ so that nothing runs or scores afterwards.
 */
#include "game/fleet/vessel.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/render/camera_component.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/battle/feedback.h"
#include "game/battle/gen.h"
#include "game/battle/names.h"
#include "game/battle/pool_manager.h"
#include "game/battle/score.h"
#include "game/battle/tally.h"
#include "game/fleet/names.h"
#include "game/fleet/projectiles.h"

namespace {

// The member table follows the ship catalogue row for row.
constexpr bool rows_match_catalogue() {
  // Row i must hold the type whose value is i. A row inserted or moved out of order stops the
  // build at the static_assert below.
  for (std::size_t i = 0; i < fleet::rows::vessels.size(); ++i)
    if (static_cast<std::size_t>(fleet::rows::vessels[i].type) != i) return false;
  return true;
}
static_assert(rows_match_catalogue());

// The constructor takes w first, so this is no rotation at all.
constexpr glm::quat k_identity{1, 0, 0, 0};

// The particle effects of an effect object and its children.
template <class F>
void each_effect(const engine::Ref<engine::Object>& fx, F&& f) {
  engine::Object* o = fx.get();
  // A vessel may have no fire or smoke object; the effect calls then do nothing.
  if (o == nullptr) return;
  o->each_in_children<engine::ParticleSystem>(f, true);
}

void play_once(engine::Object& o, const engine::AudioClipPtr& clip) {
  if (!clip) return;
  if (auto* src = o.get<engine::AudioSource>()) src->play_one_shot(clip);
}

glm::vec3 position_of(const engine::Ref<engine::Object>& o, glm::vec3 fallback) {
  const engine::Object* p = o.get();
  return p != nullptr ? p->transform().position() : fallback;
}

}  // namespace

Vessel::Vessel(ShipTypes type) : row_(&fleet::row_of(type)) {
  targetpos = row_->targetpos;
  endRtargetpos = row_->endRtargetpos;
  endLtargetpos = row_->endLtargetpos;
  receive(battle::names::SetRoot, [this](engine::Ref<engine::Object> r) { root = r; });
  receive(battle::names::SetXrange, [this](float x) {
    xrange = x;
    if (row_->motion == fleet::Motion::Bobbing) {
      // The submarine surfaces between the centre line and three quarters of the way to the edge,
      // on the side the controller put it.
      float reach = 0.75f * x;
      glm::vec3 p = transform().position();
      // The result lies between -reach and 0, on the side opposite to the sign of xrange. With x
      // 40, reach is 30, and a random value of 0.4 gives 12 - 30 = -18.
      p.x = world().random().value() * reach - reach;
      transform().set_position(p);
    }
  });
  receive(battle::names::SetLane, [this](int lane) { laneused = lane; });
  receive(battle::names::SetBarrageChance, [this](int c) {
    // Rows without barrages ignore this message and the next, so the controller can send the same
    // set to every vessel.
    if (row_->barrages) barrage_chance = c;
  });
  receive(battle::names::SetNumBarrages, [this](int n) {
    if (row_->barrages) barages_allowed = n;
  });
}

void Vessel::start() {
  const fleet::VesselRow& r = row();
  state = State::IDLE;
  hits_recieved = 0;
  if (r.model_switched_on) {
    object().each_in_children<engine::MeshRenderer>([](engine::MeshRenderer& m) { m.set_enabled(true); }, true);
  }
  // About seven ships in ten get the slow speed.
  ship_speed = world().random().range(0, 1000) <= 700 ? r.slow_speed : r.fast_speed;
  state = State::RUNNING;
  baragecount = 0;
  phase = false;
  // Fire and smoke are held here until the first hit, when start_effects() plays them.
  each_effect(FireFX, [](engine::ParticleSystem& p) { p.pause(); });
  each_effect(SmokeFX, [](engine::ParticleSystem& p) { p.pause(); });
  horntime = r.horn_first > 0 ? time_now() + r.horn_first : 0.0f;
  // These limits are fixed at the start and serve the missile and torpedo boat steps; the barrage
  // and patrol boat steps work theirs out from the screen width at each tick.
  x1 = r.band_lo * Gen::Screen_XS;
  x2 = r.band_hi * Gen::Screen_XS;

  switch (r.motion) {
    case fleet::Motion::HeadOn: {
      glm::vec3 p = transform().position();
      p.z = 300;
      transform().set_position(p);
      dir = targetpos - p;
      // The hull is set a quarter turn from its course. head_on_step() adds the same turn when the
      // course changes, so both headings agree.
      targetRot = engine::math::look_rotation(dir) * engine::math::euler(0, 90, 0);
      transform().set_rotation(targetRot);
      leaving = false;
      TorpFireCount = 0;
      break;
    }
    case fleet::Motion::Bobbing:
      // Starts the submarine under water: 6 * sin(10) - 5 is about -8.3.
      sinpos = 10;
      transform().look_at({0, 0, 19});
      nexttube = 0;
      break;
    case fleet::Motion::Crossing: break;
  }
}

// --- the frame step ---------------------------------------------------------------------------

void Vessel::update() {
  // Nothing moves, sounds or fires while the battle is stopped, and a removed vessel takes no
  // further step.
  if (!Game::game_running() || gone_) return;
  const fleet::VesselRow& r = row();
  if (r.horn == fleet::Horn::BeforeMoveAnyState) horn_step();
  if (state == State::RUNNING) {
    switch (r.motion) {
      case fleet::Motion::Crossing: crossing_step(); break;
      case fleet::Motion::HeadOn: head_on_step(); break;
      case fleet::Motion::Bobbing: bobbing_step(); break;
    }
  } else if (state == State::SINKING) {
    sinking_step();
  }
  // The movement step may just have removed the vessel by escape or sinking; without this second
  // test it could still sound its horn.
  if (gone_) return;
  if (r.horn == fleet::Horn::AfterMoveAnyState) horn_step();
  // A sinking ship no longer fires, and a WhileRunning horn falls silent with it.
  if (state == State::RUNNING) {
    if (r.horn == fleet::Horn::WhileRunning) horn_step();
    weapon_step();
  }
}

// The slowdown uses whole-number division. With hits_per_slowdown 2, hits 0 and 1 divide the speed
// by 1, hits 2 and 3 by 2, and hit 4 by 3. The row value must therefore be at least 1.
void Vessel::crossing_step() {
  // A vessel hit once runs at half speed; the heavy destroyers slow down only on every second hit.
  float D = static_cast<float>(hits_recieved / row().hits_per_slowdown + 1);
  float d = delta_time() * ship_speed / D;
  glm::vec3 p = transform().position();
  p.x += xrange >= 0 ? d : -d;
  transform().set_position(p);
  float M = row().escape_margin;
  // The ship has to clear the edge by its margin before it counts as gone. With xrange 40 and a
  // margin of 30 that is beyond x 70, or below x -70 when xrange is -40.
  if ((xrange >= 0 && p.x - M > xrange) || (xrange < 0 && p.x + M < xrange)) escaped();
}

void Vessel::head_on_step() {
  glm::vec3 p = transform().position();
  // Normalizing a zero direction would give NaN and lose the position, so a ship already at its
  // target stays put.
  if (glm::dot(dir, dir) > 0)
    p += glm::normalize(dir) * delta_time() * ship_speed / static_cast<float>(hits_recieved + 1);
  // The leaving flag makes this a single change of course: the end point is picked once, by the
  // side the ship is on when it comes nearer than z 60.
  if (p.z < 60 && !leaving) {
    // The course changes at once; only the hull's heading turns gradually.
    dir = (p.x > 0 ? endRtargetpos : endLtargetpos) - p;
    targetRot = engine::math::look_rotation(dir) * engine::math::euler(0, 90, 0);
    leaving = true;
  }
  transform().set_position(p);
  if (leaving) transform().set_rotation(engine::math::rotate_towards(transform().rotation(), targetRot, 2.0f));
  // Gone by behind the player.
  if (p.z + row().escape_margin < -20) escaped();
}

void Vessel::bobbing_step() {
  sinpos += delta_time() * ship_speed;
  glm::vec3 p = transform().position();
  // The height swings between -11 and 1. It is above 0 only while the sine exceeds 5/6, roughly a
  // fifth of each cycle, and submarine_step() launches in just that window.
  p.y = 6.0f * std::sin(sinpos) - 5.0f;
  transform().set_position(p);
}

void Vessel::sinking_step() {
  const fleet::VesselRow& r = row();
  // The hull heels over towards a roll it never quite reaches while it goes down.
  glm::quat q = transform().rotation();
  // Keeps the other parts of the rotation and puts 0.63 in z. From upright, (1, 0, 0, 0.63) scales
  // to about (0.85, 0, 0, 0.53), a roll of some 64 degrees. The target is worked out anew from the
  // current rotation each frame, so it moves on as the hull tilts.
  glm::quat target = glm::normalize(glm::quat(q.w, q.x, q.y, 0.63f));
  transform().set_rotation(glm::normalize(engine::math::slerp(q, target, r.tilt_k * delta_time())));
  glm::vec3 p = transform().position();
  if (p.y > r.floor) {
    p.y -= r.sink_speed * delta_time();
    transform().set_position(p);
    return;
  }
  // The sinking score and the report to Game come here, when the hull reaches the floor, and not
  // at the hit that sank it. Until then the ship still holds its place in the battle.
  state = State::IDLE;
  Feedback::Points(r.ship_sunkscore, p);
  Score::Addscore(r.ship_sunkscore);
  if (r.motion == fleet::Motion::Bobbing) Game::RemoveSubmarine();
  else Game::RemoveShip(laneused, true, r.stance);
  remove_root();
}

void Vessel::escaped() {
  if (row().stance == Game::ShipStance::FRIENDLY) {
    // A friendly ship may leave freely: no notice, no escape counted.
    Game::RemoveShip(laneused, false, Game::ShipStance::FRIENDLY);
    remove_root();
    return;
  }
  Game::RemoveShip(laneused, false, Game::ShipStance::ENEMY);
  world().create(fleet::names::Escaped);
  Score::Ship_escaped();
  Feedback::ShipEscaped();
  remove_root();
}

void Vessel::remove_root() {
  // update() and on_contact() both test this flag, so it is what keeps a vessel from being
  // reported or scored twice.
  gone_ = true;
  if (root) destroy(root);
  else destroy(object());
}

void Vessel::horn_step() {
  if (!(time_now() > horntime)) return;
  int chance = row().horn_chance;
  if (chance >= 1000 || Control::perdec(chance)) play_once(object(), Sfx_Horn);
  // The next chance comes 30 seconds later whether or not the horn sounded, so a failed roll isn't
  // repeated on the next frame.
  horntime = time_now() + 30.0f;
}

// --- contacts ---------------------------------------------------------------------------------

void Vessel::on_contact(const engine::Contact& c) {
  if (gone_) return;
  const fleet::VesselRow& r = row();
  if (c.other_layer == k_layer_mine) {
    glm::vec3 at = c.point_count > 0 ? c.points[0].point : transform().position();
    // The cargo ship counts the hit first, so one sunk by a mine keeps smoking.
    if (r.mine_effects_after_hit) {
      hitmine(at);
      start_effects();
    } else {
      // Effects start before the hit is counted, so that a sinking hit can stop the smoke again in
      // sinking_transition(). In the other order the smoke would be restarted.
      start_effects();
      hitmine(at);
    }
  } else if (c.other_layer == k_layer_torpedo) {
    start_effects();
    Feedback::Points(r.ship_hitscore, transform().position());
    Score::Addscore(r.ship_hitscore);
    hits_recieved += 1;
    if (hits_recieved >= r.ship_hitstosink) sinking_transition(true);
  }
  // Runs for contacts on other layers too, where it changes nothing because the rates depend on
  // the hit count alone.
  set_effect_rates();
}

bool Vessel::hitmine(glm::vec3) {
  const fleet::VesselRow& r = row();
  Feedback::Points(r.ship_hitscore, transform().position());
  Score::Addscore(r.ship_hitscore);
  hits_recieved += r.hits_per_mine;
  if (hits_recieved >= r.ship_hitstosink) {
    // Must come before sinking_transition(), which sets SINKING. A mine that strikes a ship
    // already going down isn't counted as another kill.
    if (state != State::SINKING) ++BattleTally::mine_kills;
    sinking_transition(false);
  }
  return false;
}

void Vessel::sinking_transition(bool by_torpedo) {
  // A ship goes down once: a further hit on a sinking ship neither sounds nor bursts again.
  if (state != State::SINKING) {
    play_once(object(), Sfx_Sinking);
    Feedback::ShipDown(transform().position());
  }
  state = State::SINKING;
  // Only the smoke is paused or stopped here; the fire plays on while the ship sinks.
  if (by_torpedo && row().torpedo_sink_freezes_smoke) each_effect(SmokeFX, [](engine::ParticleSystem& p) { p.pause(); });
  else each_effect(SmokeFX, [](engine::ParticleSystem& p) { p.stop(); });
}

void Vessel::start_effects() {
  each_effect(FireFX, [](engine::ParticleSystem& p) { p.play(); });
  each_effect(SmokeFX, [](engine::ParticleSystem& p) { p.play(); });
}

void Vessel::set_effect_rates() {
  // More hits, thicker smoke and fire.
  auto n = static_cast<float>(hits_recieved);
  // Two hits give a smoke rate of 3 * 2 + 2 = 8 and a fire rate of 2 * 2 + 1 = 5. The rate is set
  // on the effect object itself, not on its children.
  if (auto* s = SmokeFX.get()) {
    if (auto* p = s->get<engine::ParticleSystem>()) p->set_emission_rate(3 * n + 2);
  }
  if (auto* f = FireFX.get()) {
    if (auto* p = f->get<engine::ParticleSystem>()) p->set_emission_rate(2 * n + 1);
  }
}

// --- weapons ----------------------------------------------------------------------------------

float Vessel::screen_x(glm::vec3 p) const {
  const engine::CameraComponent* cam = engine::main_camera(world());
  // Every comparison with NaN is false, so without a camera in_band() fails and the weapons that
  // depend on the band hold their fire.
  if (cam == nullptr) return std::numeric_limits<float>::quiet_NaN();
  return cam->world_to_screen(p).x;
}

bool Vessel::in_band(float sx, float lo, float hi) const { return sx > lo && sx < hi; }

void Vessel::weapon_step() {
  switch (row().weapon) {
    case fleet::Weapon::None: break;
    case fleet::Weapon::Barrage: barrage_step(); break;
    case fleet::Weapon::Missile: missile_step(); break;
    case fleet::Weapon::PatrolBoat: patrol_boat_step(); break;
    case fleet::Weapon::TorpedoBoat: torpedo_boat_step(); break;
    case fleet::Weapon::Submarine: submarine_step(); break;
  }
}

bool Vessel::decide_shot() {
  // No new barrage while one is pending.
  if (barages_allowed >= 1 && baragecount == 0 && world().random().range(0, 1000) <= barrage_chance) {
    // A barrage is four shots: this call takes the first and leaves 3, and the next three calls
    // return true without a roll until the count is 0. The allowance is spent when the barrage
    // begins.
    baragecount = 4;
    barages_allowed -= 1;
  }
  if (baragecount >= 1) {
    baragecount -= 1;
    return true;
  }
  // Outside a barrage, about one tick in four gives a single shot.
  return world().random().range(0, 1000) <= 250;
}

void Vessel::fire_shot(glm::vec3 drop) {
  if (row().shot == fleet::Shot::ChargeOrShell && world().random().range(0, 1000) > 500) fire_shell(drop);
  else drop_charge(drop);
}

void Vessel::barrage_step() {
  const fleet::VesselRow& r = row();
  glm::vec3 p = transform().position();
  float sx = screen_x(p);
  if (!(time_now() > nextfire)) return;
  float W = Gen::Screen_XS;
  // decide_shot() is called only inside the band, so a pending barrage keeps its remaining shots
  // while the ship is out of it.
  if (in_band(sx, r.band_lo * W, r.band_hi * W) && decide_shot()) {
    // With PerShot the drop side alternates after each shot: an offset of 8 gives +8, then -8. A
    // tick without a shot leaves the side as it is.
    float ox = r.flip == fleet::Flip::PerShot && phase ? -r.drop_ox : r.drop_ox;
    if (r.flip == fleet::Flip::PerShot) phase = !phase;
    fire_shot(p + glm::vec3(ox, 5, -10));
  }
  // Ticks come twice as often while a barrage is pending, in the band or not.
  nextfire = time_now() + (baragecount != 0 ? 0.5f : firerate);
}

void Vessel::missile_step() {
  if (time_now() < nextfire) return;
  // The second launch point gets its turn only when the first is outside the band. If the first is
  // inside and its roll fails, no missile goes up on this tick.
  if (engine::Object* p1 = RocketLaunchPoint.get()) {
    if (in_band(screen_x(p1->transform().position()), x1, x2)) {
      if (Control::perdec(100)) LaunchMissile(*p1);
    } else if (engine::Object* p2 = RocketLaunchPoint2.get()) {
      if (in_band(screen_x(p2->transform().position()), x1, x2) && Control::perdec(100)) LaunchMissile(*p2);
    }
  }
  const fleet::VesselRow& r = row();
  glm::vec3 drop = transform().position() + glm::vec3(phase ? -r.drop_ox : r.drop_ox, 5, -10);
  // This one changes sides on every tick, shot or not.
  phase = !phase;
  // Independent of the missile above, so one tick can bring both a missile and a charge or shell.
  // The band is tested at the drop point, not at the ship's centre.
  if (in_band(screen_x(drop), x1, x2) && decide_shot()) fire_shot(drop);
  nextfire = time_now() + (baragecount != 0 ? 0.5f : firerate);
}

void Vessel::patrol_boat_step() {
  if (!(time_now() > nextfire)) return;
  const fleet::VesselRow& r = row();
  glm::vec3 p = transform().position();
  float W = Gen::Screen_XS;
  // A plain one-in-four roll per tick, with no barrage and no shells.
  if (in_band(screen_x(p), r.band_lo * W, r.band_hi * W) && world().random().range(0, 1000) < 250)
    drop_charge(p + glm::vec3(0, 5, -10));
  nextfire = time_now() + firerate;
}

void Vessel::torpedo_boat_step() {
  if (!(time_now() > nextfire)) return;
  glm::vec3 p = transform().position();
  if (in_band(screen_x(p), x1, x2)) {
    // The torpedo gets a roll only when the charge's roll has failed, so a tick releases at most
    // one of the two.
    if (Control::perdec(250)) {
      drop_charge(p + glm::vec3(0, 5, -10));
    } else if (p.z > 120 && Control::perdec(150) && TorpFireCount <= 1) {
      // One torpedo from each tube, and only while still far out.
      const engine::Ref<engine::Object>& tube = TorpFireCount % 2 == 0 ? Tube1 : Tube2;
      // Without a tube object the torpedo starts from the ship's own position.
      world().create(fleet::names::tigerfishPT, position_of(tube, p), k_identity);
      TorpFireCount += 1;
    }
  }
  nextfire = time_now() + 1.0f;
}

void Vessel::submarine_step() {
  // A launch that falls due while the submarine is down waits for its next rise.
  if (!(time_now() > nextfire) || transform().position().y <= 0) return;
  const engine::Ref<engine::Object>& point = nexttube == 0 ? LaunchPoint1 : LaunchPoint2;
  nexttube = nexttube == 0 ? 1 : 0;
  glm::vec3 at = position_of(point, transform().position());
  // The torpedo starts at height 0, whatever the height of the launch point at that moment.
  world().create(fleet::names::tigerfishPT2, {at.x, 0, at.z}, k_identity);
  float delay;
  // The rolls are made in turn: 15 seconds needs the first to fail, and the random 2 to 6 seconds
  // needs both to fail.
  if (Control::perdec(50)) delay = firerate;
  else if (Control::perdec(500)) delay = 15.0f;
  else delay = world().random().range(2.0f, 6.0f);
  nextfire = time_now() + delay;
}

void Vessel::drop_charge(glm::vec3 at) {
  engine::Ref<engine::Object> charge = world().create(fleet::names::depthcharge, at, k_identity);
  if (!charge) return;
  // Gives the charge its own top object as root, which remove_root() in DepthCharge later
  // destroys.
  if (auto* dc = charge->get_in_children<DepthCharge>(true)) dc->root = charge;
}

void Vessel::fire_shell(glm::vec3 at) {
  PoolManager::Activate(PoolName::Flash, at, k_identity, 3.0f, nullptr, 0);
  // The Fire message starts the shell's flight; the flash above needs no message.
  PoolManager::Activate(PoolName::Shell, at, k_identity, 4.0f, battle::names::Fire, 0);
}

void Vessel::LaunchMissile(engine::Object& track) {
  glm::vec3 at = track.transform().position();
  world().create(fleet::names::AT4Shell, at, k_identity);
  engine::Ref<engine::Object> flame = world().create(fleet::names::Flame, at, k_identity);
  if (!flame) return;
  // Ties the flame to the launch point, so it moves with the ship during its one second of life.
  // The missile created above isn't tied to anything.
  flame->send(fleet::names::SetTrackObject, engine::Ref<engine::Object>(&track));
  destroy(flame, 1.0f);
}

namespace fleet {

Vessel& add_vessel(engine::Object& o, ShipTypes type) {
  switch (type) {
    case ShipTypes::PTBOAT: return o.add<Ship_ptboat>();
    case ShipTypes::FRIGATE: return o.add<Ship_frigate>();
    case ShipTypes::DESTROYER: return o.add<Ship_destroyer>();
    case ShipTypes::PTBOAT2: return o.add<Ship_ptboat2>();
    case ShipTypes::DESTROYER2: return o.add<Ship_destroyer2>();
    case ShipTypes::CARGO: return o.add<Ship_Cargo>();
    case ShipTypes::DESTROYER3: return o.add<Ship_destroyer3>();
    case ShipTypes::PTBOAT3: return o.add<Ship_ptboat3>();
    case ShipTypes::SUBU212: return o.add<Ship_SubU212>();
  }
  // A value outside the listed types still yields a usable vessel, the patrol boat, because the
  // function must return a reference.
  return o.add<Ship_ptboat>();
}

}  // namespace fleet

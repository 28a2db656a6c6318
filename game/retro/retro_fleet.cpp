/*
 * Runs the Retro boats from their pools through launch, crossing and hits, and back again.
 * RetroShipsPool copies the templates at start and later launches the first IDLE boat of a kind;
 * the boat's next update turns LAUNCH into RUNNING, and run then moves it and times its charges.
 * Leaving the field or sinking reports to RetroGame and sets IDLE again, which frees the boat for
 * reuse. The crossing is kept in the boat's pos, and the Medusa sway is added to the transform
 * afterwards.
 */
#include "game/retro/retro_fleet.h"

#include <cmath>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/math/rotation.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "game/battle/score.h"
#include "game/battle/tables.h"
#include "game/retro/names.h"
#include "game/retro/retro_game.h"
#include "game/retro/retro_weapons.h"
#include "game/shell/diagnostics.h"

namespace {
float game_now() { return static_cast<float>(engine::world().clock().time()); }
constexpr float k_half_field = 512;
}  // namespace

// --- RetroBoat ------------------------------------------------------------------------------

RetroBoat::RetroBoat() {
  namespace n = retro::names;
  receive(std::string(n::SetLane), [this](int v) { SetLane(v); });
  receive(std::string(n::SetBarrageChance), [this](int v) { SetBarrageChance(v); });
  receive(std::string(n::SetNumBarrages), [this](int v) { SetNumBarrages(v); });
  receive(std::string(n::SetMaxInABarrage), [this](int v) { SetMaxInABarrage(v); });
}

void RetroBoat::show(bool on) {
  if (auto* s = OurSprite.get()) s->set_enabled(on);
}

// The absolute scale keeps the width positive for a mirrored boat. Without a box the result is 0,
// and the boat's centre is what meets the field's edge.
float RetroBoat::contact_half_width() const {
  if (const auto* box = object().get<engine::BoxCollider>())
    return 0.5f * box->size().x * std::abs(transform().lossy_scale().x);
  return 0;
}

engine::Object* RetroBoat::Launch(float y, bool GoingLeft) {
  if (SFX_Engine)
    if (auto* src = object().get<engine::AudioSource>()) {
      src->set_clip(SFX_Engine);
      src->set_loop(true);
      src->set_pitch(Pitch);
      src->set_volume(0.5f);
      src->play();
    }
  // Measured before the boat is placed, because halfx puts it just outside the field: a box 100
  // wide at scale 1 starts at x 562 or -562 and leaves at the opposite value.
  halfx = contact_half_width();
  if (GoingLeft) {
    pos = {k_half_field + halfx, y, 0};
    transform().set_local_rotation({1, 0, 0, 0});
  } else {
    pos = {-k_half_field - halfx, y, 0};
    // A half turn about the vertical mirrors the picture, so the bow leads.
    transform().set_local_rotation(engine::math::euler(0, 180, 0));
  }
  transform().set_local_position(pos);
  Direction = GoingLeft;
  FireTime = game_now() + 0.5f;
  health = HitsToSink;
  state = State::LAUNCH;
  if (auto* t = ParticleTrail.get()) t->play();
  EnableSmoke(false);
  ActualSpeed = Speed;
  show(true);
  // The barrage left over from an unfinished crossing stays: the set-up messages that follow
  // overwrite the settings, not the count.
  return &object();
}

void RetroBoat::EnableSmoke(bool on) {
  engine::Object* smoke = SmokeTrail.get();
  if (smoke == nullptr) return;
  if (on) smoke->set_active(true);
  if (auto* ps = smoke->get_in_children<engine::ParticleSystem>(true)) {
    if (on) ps->play();
    else ps->pause();
  }
  if (!on) smoke->set_active(false);
}

void RetroBoat::update() {
  switch (state) {
    case State::LAUNCH:
      show(true);
      state = State::RUNNING;
      break;
    // Medusa::late_update adds its bob to whatever height the transform holds, so pos is written
    // back each frame; otherwise the offsets would pile up while the boat sinks.
    case State::SINKING: transform().set_local_position(pos); break;
    case State::IDLE: break;
    case State::RUNNING: run(); break;
  }
}

void RetroBoat::run() {
  float step = ActualSpeed * delta_time();
  pos.x += Direction ? -step : step;
  if ((Direction && pos.x <= -k_half_field - halfx) || (!Direction && pos.x >= k_half_field + halfx)) leave_field();
  transform().set_local_position(pos);
  if (game_now() > FireTime) drop_charges();
}

void RetroBoat::leave_field() {
  show(false);
  if (auto* src = object().get<engine::AudioSource>()) src->stop();
  state = State::IDLE;
  if (Medusa) RetroGame::RemoveMedusa();
  else RetroGame::RemoveShip(laneused, false, RetroGame::ShipStance::ENEMY);
  if (auto* t = ParticleTrail.get()) t->stop();
  EnableSmoke(false);
  object().set_active(false);
}

// A barrage starts only when none is running and barages_allowed is not used up. The count drops
// before the shot is decided: a count of 4 gives four decisions at chance 1000, and after the
// fourth it is 0, so the one second wait returns.
void RetroBoat::drop_charges() {
  float now = game_now();
  if (barages_allowed > 0 && baragecount == 0 && Control::perdec(barrage_chance)) {
    baragecount = world().random().range(4, MaxInABarrage);
    --barages_allowed;
  }
  if (baragecount > 0) {
    --baragecount;
    chance = 1000;
  } else {
    chance = 250;
  }
  if (engine::Object* lp = LaunchPoint.get(); lp && Control::perdec(chance))
    RetroChargePool::Fire(transform().local_position() + lp->transform().local_position());
  // Within a barrage one drop every 25 units travelled; between barrages one decision a second.
  FireTime = baragecount != 0 ? now + 0.25f * 100.0f / ActualSpeed : now + 1.0f;
  // The second launch point rolls at its own fixed 250 on each decision, and leaves the barrage
  // count alone.
  if (engine::Object* lp = LaunchPoint2.get(); lp && Control::perdec(250))
    RetroChargePool::Fire(transform().local_position() + lp->transform().local_position());
}

// Further hits on a sinking boat are ignored, so its removal is scheduled once and its health is
// not counted down again.
void RetroBoat::on_trigger_enter(const engine::TriggerEvent& e) {
  if (state == State::SINKING || e.other_tag != retro::names::RetroTorpedo) return;
  --health;
  EnableSmoke(true);
  ActualSpeed *= 0.5f;
  if (health <= 0) {
    if (auto* t = ParticleTrail.get()) t->stop();
    EnableSmoke(false);
    state = State::SINKING;
    // DelayedDeactivate, under a label short enough to be kept without a heap allocation.
    invoke("Sunk", 0.5f, [this] { DelayedDeactivate(); });
  }
}

// The state stays SINKING until this runs, so the pool cannot launch the boat again during the
// half second delay. A Medusa adds no score here.
void RetroBoat::DelayedDeactivate() {
  state = State::IDLE;
  show(false);
  if (Medusa) {
    RetroGame::RemoveMedusa();
  } else {
    RetroGame::RemoveShip(laneused, true, RetroGame::ShipStance::ENEMY);
    Score::Addscore(SunkScore);
  }
  if (auto* src = object().get<engine::AudioSource>()) src->stop();
  transform().set_local_position(k_parking);
  object().set_active(false);
}

// --- Medusa ---------------------------------------------------------------------------------

void Medusa::start() {
  size = transform().local_scale();
  rot = engine::math::to_euler(transform().local_rotation());
  sizex = 1;
}

// The phase sizex is in degrees and grows by half a degree a frame, so a cycle takes 720 frames
// whatever their length. At s = 1 the scale is 0.85, the tilt 5 and the height offset 10; at s =
// -1 they are 1.35, -15 and -30.
void Medusa::late_update() {
  float s = std::sin(glm::radians(sizex));
  glm::vec3 scale = transform().local_scale();
  scale.x = scale.y = 1.1f - 0.25f * s;
  transform().set_local_scale(scale);
  size = scale;
  rot.z = 10.0f * s - 5.0f;
  transform().set_local_rotation(engine::math::euler(rot.x, rot.y, rot.z));
  pos = transform().local_position();
  pos.y += 20.0f * s - 10.0f;
  transform().set_local_position(pos);
  sizex += 0.5f;
}

// --- RetroShipsPool -------------------------------------------------------------------------

RetroShipsPool::Pool& RetroShipsPool::pool_of(int kind) {
  // These numbers must follow the order of names::ships, since start pairs the two by index. Kind
  // 0 arrives through the default.
  switch (kind) {
    case 1: return RetroFrigatePool;
    case 2: return RetroDestroyerPool;
    case 3: return RetroBattleShipPool;
    case 4: return RetroCarrierPool;
    case 5: return RetroSubPool;
    case 6: return RetroMedusaPool;
    case 7: return RetroMedusaRedPool;
    default: return RetroPTBoatPool;
  }
}

void RetroShipsPool::start() {
  for (int idx = 0; idx < MaxOfAShip; ++idx)
    for (int k = 0; k < retro_tables::k_kinds; ++k)
      CreateShip(idx, pool_of(k), retro::names::ships[static_cast<std::size_t>(k)]);
  for (std::string_view t : retro::names::ship_templates)
    if (engine::Object* o = world().find(t)) o->set_active(false);
}

// RetroSub with idx 2 copies RetroSubTemplate and names the copy RetroSub2. A missing template is
// logged and leaves its slot empty, which Launch skips.
void RetroShipsPool::CreateShip(int idx, Pool& pool, std::string_view ShipType) {
  std::string name = std::string(ShipType) + "Template";
  if (world().find(name) == nullptr) {
    D::error("RetroShipsPool: no scene object '{0}' to copy", name);
    return;
  }
  engine::Ref<engine::Object> copy = engine::ui::add_child(object(), name);
  engine::Object* c = copy.get();
  if (c == nullptr) return;
  c->set_name(std::string(ShipType) + std::to_string(idx));
  RetroBoat* boat = c->get<RetroBoat>();
  if (boat != nullptr) boat->show(false);
  pool[static_cast<std::size_t>(idx)] = boat;
  c->set_active(false);
}

engine::Object* RetroShipsPool::Launch(retro_tables::ShipTypes type, float y, bool GoingLeft) {
  for (engine::Ref<RetroBoat>& r : pool_of(static_cast<int>(type))) {
    RetroBoat* b = r.get();
    if (b == nullptr || b->state != RetroBoat::State::IDLE) continue;
    b->object().set_active(true);
    return b->Launch(y, GoingLeft);
  }
  return nullptr;
}

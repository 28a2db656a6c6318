// The surface fleet: one vessel scheme shared by the nine ship behaviours. A vessel takes its
// set-up from the battle controller, crosses its lane (or runs head-on, or bobs in place), takes
// hits from the player's torpedoes and mines, sinks, escapes, reports either outcome, and fires
// what its row of the member table says. The nine behaviours are thin types over the scheme, each
// naming its row.
#pragma once

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "game/battle/game.h"
#include "game/battle/layers.h"
#include "game/battle/tables.h"

namespace fleet {

// How a member moves while running.
enum class Motion : int {
  Crossing,  // sideways along its lane
  HeadOn,    // from far out straight at the player, veering off at close range
  Bobbing,   // in place, rising and diving on a sine
};

// Which weapon step a member runs.
enum class Weapon : int {
  None,
  Barrage,      // depth charges (and shells) with barrages, once a second or twice in a barrage
  Missile,      // the missile destroyer: missiles from its launch markers, then as Barrage
  PatrolBoat,   // a single depth charge now and then
  TorpedoBoat,  // depth charges, and up to two torpedoes while still far out
  Submarine,    // torpedoes whenever it is up
};

// What a barrage member drops on a shot.
enum class Shot : int { DepthCharge, ChargeOrShell };

// When the side of the next drop changes.
enum class Flip : int { None, PerShot, PerTick };

// Where the horn step sits in the frame step.
enum class Horn : int {
  None,
  AfterMoveAnyState,   // after moving, running or sinking
  WhileRunning,        // after moving, only while running, before the weapon step
  BeforeMoveAnyState,  // before moving, running or sinking
};

// Where the firing band is measured.
enum class BandOn : int { Hull, DropPoint };

// One row of the member tables.
struct VesselRow {
  ShipTypes type;
  std::string_view behaviour;
  Game::ShipStance stance;
  // Identity and motion.
  float slow_speed, fast_speed;
  int hits_per_slowdown;  // the run is divided by hits / this + 1
  float escape_margin;  // crossing: beyond xrange by this; head-on: z below -20 by this
  bool model_switched_on;
  Motion motion;
  Horn horn;
  float horn_first;  // seconds after start-up of the first horn; 0: the first frame
  int horn_chance;   // out of 1000
  // Damage and sinking.
  int ship_hitscore;
  int ship_hitstosink;
  int hits_per_mine;
  int ship_sunkscore;
  float tilt_k;
  float sink_speed;
  float floor;
  bool mine_effects_after_hit;      // a mine's fire and smoke start after the hit is counted
  bool torpedo_sink_freezes_smoke;  // a torpedo sinking pauses the smoke instead of stopping it
  // Weapons.
  Weapon weapon;
  float band_lo, band_hi;  // fractions of the screen width, exclusive
  BandOn band_on;
  bool barrages;
  Shot shot;
  float drop_ox;
  Flip flip;
  // Head-on boats: the point run at, and the points veered to on the right and on the left.
  glm::vec3 targetpos, endRtargetpos, endLtargetpos;
};

namespace rows {
using S = ShipTypes;
using St = Game::ShipStance;
using M = Motion;
using W = Weapon;
using H = Horn;
constexpr glm::vec3 k_none{0, 0, 0};
constexpr glm::vec3 k_right{50, 6, 0};
constexpr glm::vec3 k_left{-50, 6, 0};

// The member table, indexed by ShipTypes.
// clang-format off
inline constexpr std::array<VesselRow, 9> vessels{{
//  type           behaviour          stance        slow fast  D  M   model   motion       horn                  first chance  hit   sink mine sunk    tilt  v    floor  mine-late frz-smoke weapon          band        on               barr   shot                 ox   flip          target            right    left
  {S::PTBOAT,     "Ship_ptboat",     St::ENEMY,    15, 20,    1, 18, true,  M::Crossing, H::None,               0,   0,      200,  2,   4,   2500,   0.5f, 5,  -15,   false,    false,    W::PatrolBoat,  0.2f, 0.8f,  BandOn::Hull,      false, Shot::DepthCharge,   0,   Flip::None,    k_none,           k_none,  k_none},
  {S::FRIGATE,    "Ship_frigate",    St::ENEMY,    15, 20,    1, 35, true,  M::Crossing, H::None,               0,   0,      50,   4,   4,   1750,   0.5f, 10, -20,   false,    true,     W::Barrage,     0.2f, 0.8f,  BandOn::Hull,      true,  Shot::DepthCharge,   0,   Flip::None,    k_none,           k_none,  k_none},
  {S::DESTROYER,  "Ship_destroyer",  St::ENEMY,    5,  10,    1, 28, false, M::Crossing, H::None,               0,   0,      50,   8,   4,   2500,   0.25f, 5, -20,   false,    false,    W::Barrage,     0.25f, 0.75f, BandOn::Hull,     true,  Shot::DepthCharge,   15,  Flip::PerShot, k_none,           k_none,  k_none},
  {S::PTBOAT2,    "Ship_ptboat2",    St::ENEMY,    15, 20,    1, 15, true,  M::HeadOn,   H::None,               0,   0,      500,  2,   4,   4000,   0.5f, 5,  -15,   false,    false,    W::PatrolBoat,  0.2f, 0.8f,  BandOn::Hull,      false, Shot::DepthCharge,   0,   Flip::None,    {0, 6, 0},        k_right, k_left},
  {S::DESTROYER2, "Ship_destroyer2", St::ENEMY,    8,  12,    2, 49, false, M::Crossing, H::WhileRunning,       0,   1000,   50,   12,  4,   5000,   0.25f, 5, -40,   false,    false,    W::Barrage,     0.25f, 0.75f, BandOn::Hull,     true,  Shot::ChargeOrShell, 15,  Flip::PerShot, k_none,           k_none,  k_none},
  {S::CARGO,      "Ship_Cargo",      St::FRIENDLY, 5,  6,     1, 30, true,  M::Crossing, H::AfterMoveAnyState,  3,   1000,   -3000, 3,  1,   -10000, 0.5f, 5,  -30,   true,     false,    W::None,        0,    0,     BandOn::Hull,      false, Shot::DepthCharge,   0,   Flip::None,    k_none,           k_none,  k_none},
  {S::DESTROYER3, "Ship_destroyer3", St::ENEMY,    8,  12,    2, 49, false, M::Crossing, H::WhileRunning,       0,   1000,   50,   12,  4,   5000,   0.25f, 5, -40,   false,    false,    W::Missile,     0.2f, 0.8f,  BandOn::DropPoint, true,  Shot::ChargeOrShell, 15,  Flip::PerTick, k_none,           k_none,  k_none},
  {S::PTBOAT3,    "Ship_ptboat3",    St::ENEMY,    15, 20,    1, 15, true,  M::HeadOn,   H::BeforeMoveAnyState, 0,   400,    500,  2,   4,   4000,   0.5f, 5,  -15,   false,    false,    W::TorpedoBoat, 0.2f, 0.8f,  BandOn::Hull,      false, Shot::DepthCharge,   0,   Flip::None,    {0, 6, 26},       k_right, k_left},
  {S::SUBU212,    "Ship_SubU212",    St::ENEMY,    0.4f, 0.5f, 1, 0, true,  M::Bobbing,  H::None,               0,   0,      200,  4,   4,   2500,   0.5f, 5,  -20,   false,    false,    W::Submarine,   0,    0,     BandOn::Hull,      false, Shot::DepthCharge,   0,   Flip::None,    k_none,           k_none,  k_none},
}};
// clang-format on
}  // namespace rows

constexpr const VesselRow& row_of(ShipTypes t) { return rows::vessels[static_cast<std::size_t>(t)]; }
// The template a vessel is made from, as the ship catalogue names it.
constexpr std::string_view template_of(ShipTypes t) {
  return battle_tables::Ships[static_cast<std::size_t>(t)].ResourceTxt;
}

// Enemy weapons head for the player's submarine here.
inline constexpr glm::vec3 k_player_target{0, 6, 20};

}  // namespace fleet

class Vessel : public engine::Behaviour {
 public:
  enum class State : int { IDLE = 0, FIRE = 1, RUNNING = 2, SINKING = 3 };

  explicit Vessel(ShipTypes type);

  void start() override;
  void update() override;
  void on_contact(const engine::Contact& c) override;

  const fleet::VesselRow& row() const { return *row_; }

  // One mine hit; the contact point is not used. Returns false.
  bool hitmine(glm::vec3 pos);
  // The missile destroyer's launch from one of its two markers.
  void LaunchMissile(engine::Object& track);

  // --- shared by the nine ---
  int laneused = 0;
  engine::Ref<engine::Object> root;
  engine::Ref<engine::Object> FireFX;
  engine::Ref<engine::Object> SmokeFX;
  engine::AudioClipPtr Sfx_Sinking;
  State state = State::IDLE;
  float ship_speed = 0;
  int hits_recieved = 0;
  float xrange = 0;

  // --- armed members ---
  float firerate = 1.0f;
  float nextfire = 0;
  // --- barrage members ---
  int barrage_chance = 0;
  int barages_allowed = 0;
  int baragecount = 0;
  bool phase = false;
  // --- members with a horn ---
  engine::AudioClipPtr Sfx_Horn;
  float horntime = 0;
  // --- the missile destroyer ---
  engine::Ref<engine::Object> RocketLaunchPoint;
  engine::Ref<engine::Object> RocketLaunchPoint2;
  float x1 = 0, x2 = 0;
  // --- the head-on boats ---
  glm::vec3 targetpos{0}, endRtargetpos{0}, endLtargetpos{0};
  glm::vec3 dir{0};
  glm::quat targetRot{1, 0, 0, 0};
  bool leaving = false;
  engine::Ref<engine::Object> Tube1, Tube2;
  int TorpFireCount = 0;
  // --- the enemy submarine ---
  engine::Ref<engine::Object> LaunchPoint1, LaunchPoint2;
  int nexttube = 0;
  float sinpos = 0;

 private:
  float time_now() const { return static_cast<float>(now()); }
  // Horizontal screen coordinate of a world point; NaN without a main camera, so nothing is in a band.
  float screen_x(glm::vec3 p) const;
  bool in_band(float sx, float lo, float hi) const;

  void crossing_step();
  void head_on_step();
  void bobbing_step();
  void sinking_step();
  void horn_step();
  void weapon_step();
  void barrage_step();
  void missile_step();
  void patrol_boat_step();
  void torpedo_boat_step();
  void submarine_step();
  // Barrage start and shot decision; true when this tick shoots.
  bool decide_shot();
  void fire_shot(glm::vec3 drop);
  void drop_charge(glm::vec3 at);
  void fire_shell(glm::vec3 at);

  void start_effects();
  void set_effect_rates();
  void sinking_transition(bool by_torpedo);
  void escaped();
  void remove_root();

  const fleet::VesselRow* row_;
  bool gone_ = false;  // sunk or escaped: its root goes at the end of this frame
};

// The nine behaviours, one per row of the member table.
class Ship_ptboat final : public Vessel {
 public:
  Ship_ptboat() : Vessel(ShipTypes::PTBOAT) {}
};
class Ship_frigate final : public Vessel {
 public:
  Ship_frigate() : Vessel(ShipTypes::FRIGATE) {}
};
class Ship_destroyer final : public Vessel {
 public:
  Ship_destroyer() : Vessel(ShipTypes::DESTROYER) {}
};
class Ship_ptboat2 final : public Vessel {
 public:
  Ship_ptboat2() : Vessel(ShipTypes::PTBOAT2) {}
};
class Ship_destroyer2 final : public Vessel {
 public:
  Ship_destroyer2() : Vessel(ShipTypes::DESTROYER2) {}
};
class Ship_Cargo final : public Vessel {
 public:
  Ship_Cargo() : Vessel(ShipTypes::CARGO) {}
};
class Ship_destroyer3 final : public Vessel {
 public:
  Ship_destroyer3() : Vessel(ShipTypes::DESTROYER3) {}
};
class Ship_ptboat3 final : public Vessel {
 public:
  Ship_ptboat3() : Vessel(ShipTypes::PTBOAT3) {}
};
class Ship_SubU212 final : public Vessel {
 public:
  Ship_SubU212() : Vessel(ShipTypes::SUBU212) {}
};

namespace fleet {
// Adds the behaviour of a ship type to an object (the templates use it).
Vessel& add_vessel(engine::Object& o, ShipTypes type);
}  // namespace fleet

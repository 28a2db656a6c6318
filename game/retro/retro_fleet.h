// The Retro fleet: six kinds of ship and two kinds of Medusa, all RetroBoats kept in fixed pools of
// six by RetroShipsPool. A boat crosses the field at a constant speed that each torpedo hit halves,
// drops depth charges as it goes, and either sinks or leaves on the far side; either way it
// reports to the controller and waits in its pool for the next launch.
#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "game/retro/tables.h"

namespace engine {
class ParticleSystem;
}
namespace engine::ui {
class Sprite;
}
class RetroEffects;

class RetroBoat final : public engine::Behaviour {
 public:
  enum class State : int { IDLE = 0, LAUNCH = 1, RUNNING = 2, SINKING = 3 };

  RetroBoat();
  void update() override;
  void on_trigger_enter(const engine::TriggerEvent& e) override;

  engine::Object* Launch(float y, bool GoingLeft);
  void SetLane(int lane) { laneused = lane; }
  void SetBarrageChance(int BarrageChance) { barrage_chance = BarrageChance; }
  void SetNumBarrages(int NumBarrages) { barages_allowed = NumBarrages; }
  void SetMaxInABarrage(int maxInABarrage) { MaxInABarrage = maxInABarrage + 1; }
  void EnableSmoke(bool state);
  void DelayedDeactivate();
  // Shows or hides OurSprite.
  void show(bool on);

  // Set on the kind's template.
  engine::Ref<RetroEffects> RetroEffectsObject;
  engine::Ref<engine::Object> LaunchPoint, LaunchPoint2;
  engine::AudioClipPtr SFX_Engine;
  engine::Ref<engine::ParticleSystem> ParticleTrail;
  engine::Ref<engine::Object> SmokeTrail;
  bool Medusa = false;
  float Pitch = 1;
  float Speed = 60;
  int SunkScore = 0;
  int HitsToSink = 1;
  engine::Ref<engine::ui::Sprite> OurSprite;

  float ActualSpeed = 0;
  int health = 0;
  State state = State::IDLE;
  float FireTime = 0;
  glm::vec3 pos{0};
  bool Direction = false;  // true: moving left
  float halfx = 0;
  int laneused = 0;
  int barrage_chance = 0;
  int barages_allowed = 0;
  int baragecount = 0;
  int MaxInABarrage = 0;
  int chance = 0;

  // Where a sunk boat waits for its next launch.
  static constexpr glm::vec3 k_parking{1500, 500, 0};

 private:
  void run();
  void drop_charges();
  void leave_field();
  float contact_half_width() const;
};

// The pulse and sway of a Medusa, on top of its crossing. It runs after the boat has placed it for
// the frame, so it bobs between 30 below and 10 above its launch height.
class Medusa final : public engine::Behaviour {
 public:
  void start() override;
  void late_update() override;

  glm::vec3 size{1};
  float sizex = 1;
  glm::vec3 rot{0};
  glm::vec3 pos{0};
};

// The player's submarine in the Retro field: it takes its hits through the charges' contacts.
class RetroSub final : public engine::Behaviour {
 public:
  void on_trigger_enter(const engine::TriggerEvent&) override {}
};

class RetroShipsPool final : public engine::Behaviour {
 public:
  static constexpr int MaxOfAShip = 6;
  using Pool = std::array<engine::Ref<RetroBoat>, MaxOfAShip>;

  void start() override;
  // The first idle boat of the kind, launched; nothing when all six are busy. A kind outside the
  // eight takes the PT boat pool.
  engine::Object* Launch(retro_tables::ShipTypes type, float y, bool GoingLeft);
  void CreateShip(int idx, Pool& pool, std::string_view ShipType);
  Pool& pool_of(int kind);

  Pool RetroPTBoatPool, RetroFrigatePool, RetroDestroyerPool, RetroBattleShipPool, RetroCarrierPool, RetroSubPool,
      RetroMedusaPool, RetroMedusaRedPool;
};

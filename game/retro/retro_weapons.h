// The Retro game's weapons and explosions: the player's torpedoes (one per tube), the ships' depth
// charges (twenty, pooled), and three pools of six explosions. Nothing is made or destroyed in
// play; each thing is parked out of sight and fired again. Contacts are trigger contacts told apart
// by tag: the submarine "RetroFriendly", torpedoes "RetroTorpedo", charges "RetroEnemyWeapon".
// A hidden torpedo or charge takes no part in contacts: its contact volume goes with its picture.
#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/render/material.h"

namespace engine {
class ParticleSystem;
}
namespace engine::ui {
class Sprite;
}
class RetroEffects;

class RetroTorpedo final : public engine::Behaviour {
 public:
  enum class torpedostate : int { IDLE = 0, ARMED = 1, FIRE = 2, RUNNING = 3 };

  RetroTorpedo();
  void start() override;
  void update() override;
  void on_trigger_enter(const engine::TriggerEvent& e) override;

  void Fire();
  void SetArmed(bool arm) { state = arm ? torpedostate::ARMED : torpedostate::IDLE; }

  engine::Ref<engine::Object> LaunchPoint;  // moves with the submarine
  engine::Ref<engine::ParticleSystem> ParticleTrail;
  engine::AudioClipPtr SFX_Launch;
  engine::Ref<RetroEffects> RetroEffectsObject;
  torpedostate state = torpedostate::IDLE;
  glm::vec3 pos{0};
  engine::Ref<engine::ui::Sprite> OurSprite;

  static constexpr glm::vec3 k_parking{2500, 500, 0};
  static constexpr float k_speed = 200;
  static constexpr float k_top = 220;

 private:
  void show(bool on);
};

class RetroDepthCharge final : public engine::Behaviour {
 public:
  enum class State : int { IDLE = 0, FIRE = 1, RUNNING = 2 };

  void start() override;
  void update() override;
  void on_trigger_enter(const engine::TriggerEvent& e) override;
  void Fire(glm::vec3 StartPos);
  // Shows or hides OurSprite, and with it the charge's contact volume.
  void show(bool on);

  engine::Ref<engine::ParticleSystem> ParticleTrail;
  engine::Ref<RetroEffects> RetroEffectsObject;
  engine::AudioClipPtr SFX_Launch;
  State state = State::IDLE;
  glm::vec3 pos{0};
  engine::Ref<engine::ui::Sprite> OurSprite;

  static constexpr glm::vec3 k_parking{1500, 500, 0};
  static constexpr glm::vec3 k_parking_after_hit{1500, 500, 10};
  static constexpr float k_speed = 100;
  static constexpr float k_bottom = -384;

 private:
  void explode(int effect);
};

class RetroChargePool final : public engine::Behaviour {
 public:
  static constexpr int MaxCharges = 20;
  static std::array<engine::Ref<RetroDepthCharge>, MaxCharges> ChargePool;

  void start() override;
  // The first idle charge in slot order falls from StartPos; with none idle the release is lost.
  static void Fire(glm::vec3 StartPos);
};

class RetroEffect final : public engine::Behaviour {
 public:
  enum class State : int { IDLE = 0, RUNNING = 1 };

  engine::Object* Fire(glm::vec3 StartPos);
  void Deactivate();

  engine::AudioClipPtr SFX_Launch;
  State state = State::IDLE;
  float Duration = 1;
};

class RetroEffects final : public engine::Behaviour {
 public:
  static constexpr int MaxOfAEffect = 6;
  enum class EffectTypes : int { MineExplosion = 0, SubHitExplosion = 1, ShipHitExplosion = 2 };
  using Pool = std::array<engine::Ref<RetroEffect>, MaxOfAEffect>;

  void start() override;
  // The first idle effect of that type, shown at StartPos; nothing when all six are showing. Any
  // other type takes the mine explosions.
  engine::Object* Fire(EffectTypes type, glm::vec3 StartPos);
  void CreateEffect(int idx, Pool& pool, std::string_view EffectType);

  Pool PoolMineExplosion, PoolSubHitExplosion, PoolShipHitExplosion;
};

// Gives a particle effect a material of its own in a chosen render queue and, in the foreground,
// the sorting layer of the enemy weapons, so explosions paint over the ships and charges.
class RenderQueue final : public engine::Behaviour {
 public:
  void start() override;

  int renderQueue = 3000;
  bool ParticlesInForeground = true;
  bool ParticlesBehindPlayer = false;  // not consulted
  engine::MaterialPtr mMat;
};

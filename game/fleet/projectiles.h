// What the surface ships throw at the player's submarine: the depth charge lobbed in a ballistic
// arc, the pooled gun shell, and the missile body of the missile destroyer. All three head for
// the submarine near (0, 6, 20), cost it one point of health when their z comes down to 20, and
// blow up harmlessly, for points, when anything touches them on the way.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"

class DepthCharge final : public engine::Behaviour {
 public:
  enum class depthchargestate : int { IDLE = 0, FIRE = 1, RUNNING = 2, EXPLODING = 3 };

  void start() override;
  void update() override;
  void on_contact(const engine::Contact& c) override;

  engine::AudioClipPtr Sfx_depth1;
  engine::Ref<engine::Object> root;  // set by the ship that drops it
  depthchargestate state = depthchargestate::IDLE;
  engine::AudioClipPtr Sfx_whistle1, Sfx_whistle2;

 private:
  void explode(bool on_submarine);
  void remove_root();
  bool spent_ = false;
};

class Shell final : public engine::Behaviour {
 public:
  enum class Shellstate : int { IDLE = 0, FIRE = 1, RUNNING = 2, EXPLODING = 3 };

  Shell();
  void update() override;
  void on_contact(const engine::Contact& c) override;

  // Aims at the submarine with a fixed upward slope and fires; a shell still in flight is re-aimed
  // and fired again from where the pool put it.
  void Fire();

  engine::AudioClipPtr Sfx_Fire1, Sfx_Fire2;
  Shellstate state = Shellstate::IDLE;
  engine::AudioClipPtr Sfx_whistle1, Sfx_whistle2;

  static constexpr float k_push = 4100.0f;
  static constexpr float k_slope = 0.12f;

 private:
  void explode(bool on_submarine);
};

class AT4Shell final : public engine::Behaviour {
 public:
  enum class State : int { IDLE = 0, RUNNING = 1 };

  void start() override;
  void fixed_update() override;
  void on_contact(const engine::Contact& c) override;

  State state = State::IDLE;
  float runtime = 0;

 private:
  void finish();
  bool spent_ = false;
};

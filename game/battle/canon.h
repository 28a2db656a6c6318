// Canon: the deck gun. A touch in the sky area above the screen split fires it, at most once per
// fire interval however many fingers are down: a flak burst 200 units along the camera ray through
// the touch, and a bullet from the muzzle along that ray. Bullet: the pooled bullet, a long streak
// in flight and a small spark once it has hit something.
#pragma once

#include <glm/vec3.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"

namespace engine {
class ParticleSystem;
}

class Canon final : public engine::Behaviour {
 public:
  static constexpr glm::vec3 k_muzzle{0, 5, 20};
  static constexpr float k_flak_distance = 200;
  static constexpr float k_push = 9000;  // one physics step of force: the bullet's speed times its mass / 0.02
  static constexpr float k_bullet_life = 1.3f;
  static constexpr float k_flak_life = 1.0f;

  // The gun's work in this battle, for the run's summary.
  static int aircraft_shot_down;
  static int torpedoes_shot_down;
  static int crates_collected;

  int fingercount = 0;
  float firerate = 0.125f;
  float nextfire = 0;

  // --- set in the scene ---
  engine::Ref<engine::Object> Mount;  // the gun on the submarine's deck: it turns to each shot
  engine::Ref<engine::ParticleSystem> MuzzleFlash;
  engine::AudioClipPtr Sfx_Fire;

  void start() override;
  void update() override;

  void getinput();
  void firecanon(float x, float y);
};

class Bullet final : public engine::Behaviour {
 public:
  static constexpr glm::vec3 k_streak{0.5f, 0.5f, 4};
  static constexpr glm::vec3 k_spark{0.2f, 0.2f, 0.2f};

  Bullet();
  void Init();
  void on_contact(const engine::Contact& c) override;
};

// Mines: the launcher behind the mine button. It lets a mine go when fewer than six are afloat
// and ten seconds have passed since the last, lobs it on a ballistic arc onto a lane, and counts
// the mines in play. Mine: splashes down, bobs and drifts onto the nearest lane depth, and blows
// up on the first thing that touches it, in flight or afloat.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"

class Game;

class Mines final : public engine::Behaviour {
 public:
  static constexpr int k_max_active = 6;
  static constexpr float k_launch_angle = 20;  // degrees above the horizontal

  Mines();
  void start() override;
  void update() override;

  void OnLaunchMine();
  void launchmine();

  float firerate = 10;
  float nextfire = 0;
  static int minesactive;
  bool MineReady = false;
  engine::Ref<engine::Object> game_object;
  engine::Ref<Game> game_script;

  // --- set in the scene ---
  engine::Ref<engine::Object> MineLaunchPoint;

 private:
  void show_ready(bool ready);
};

class Mine final : public engine::Behaviour {
 public:
  void start() override;
  void update() override;
  void on_contact(const engine::Contact& c) override;

  // --- set on the template ---
  engine::AudioClipPtr SFX_splash;

  engine::Ref<engine::Object> root;
  glm::vec3 pos{0};
  float bob = 0;
  bool bobing = false;
  glm::quat rot{1, 0, 0, 0};

  static constexpr float k_bob_height = 0.5f;
  static constexpr float k_drift_per_frame = 0.01f;
  static constexpr float k_splash_seconds = 2.0f;
  static constexpr float k_explosion_seconds = 5.0f;

 private:
  void splash_down();
  void float_step();
  bool exploded_ = false;
};

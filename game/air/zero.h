// The attack aircraft. ZeroPaths builds the four closed flight paths once per scene from the control
// objects Path00..Path35; each Zero laps one of them, drops an enemy torpedo each time it flies out
// of a drop zone, smokes more with every deck-gun hit and comes down on the eleventh, and tells the
// controller once that it is gone.
#pragma once

#include <array>
#include <glm/vec3.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"

namespace engine {
class ParticleSystem;
}
class PathLine;

class ZeroPaths final : public engine::Behaviour {
 public:
  static constexpr int segments = 50;
  static constexpr int k_paths = 4;
  static constexpr int k_controls = 6;

  // The four flight paths; empty until a battle scene's paths are built.
  static std::array<engine::Ref<PathLine>, k_paths> lines;

  void start() override;

  bool loop = true;  // set in the scene
  std::array<std::array<glm::vec3, segments + 1>, k_paths> points{};
  std::array<std::array<glm::vec3, k_controls>, k_paths> splinePoints{};
};

class Zero final : public engine::Behaviour {
 public:
  enum class State : int { IDLE = 0, FIRE = 1, RUNNING = 2, EXPLODING = 3 };

  static constexpr int k_health = 10;
  static constexpr float k_lap_rate = 0.04f;  // of the path a second: a lap takes 25 s

  void start() override;
  void update() override;
  void on_contact(const engine::Contact& c) override;
  void on_trigger_enter(const engine::TriggerEvent& e) override;
  void on_trigger_exit(const engine::TriggerEvent& e) override;

  // Draws the air explosion and ends the path flight: physics brings the wreck down.
  void explode();

  // --- set on the template ---
  engine::AudioClipPtr Sfx_Engine;
  engine::Ref<engine::Object> Prop;
  engine::Ref<engine::ParticleSystem> Smoke;
  engine::Ref<engine::ParticleSystem> Fire;  // the burst of the killing hit, besides the pool's

  State state = State::IDLE;
  glm::vec3 PropRot{0, 0, 15};
  float dist = 0;
  int health = k_health;
  glm::vec3 p1{0}, p2{0}, Dir{0};
  int line = 0;
  bool armed = false;
  bool removed = false;

 private:
  glm::vec3 path_point(float t) const;
  void report_gone();
  bool splashed_ = false;
};

// The supply aircraft. P51Paths builds its path once per scene from the control objects
// P51Path00..P51Path05; a P51 crosses it once at the depth of a convoy lane, banks harder and harder
// over the last stretch, drops one convoy crate part way along and leaves at the end.
#pragma once

#include <array>
#include <glm/vec3.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"

class PathLine;

class P51Paths final : public engine::Behaviour {
 public:
  static constexpr int segments = 50;
  static constexpr int k_controls = 6;

  static engine::Ref<PathLine> line;

  void start() override;

  bool loop = true;  // set in the scene
  std::array<glm::vec3, segments + 1> points{};
  std::array<glm::vec3, k_controls> splinePoints{};
};

class P51 final : public engine::Behaviour {
 public:
  enum class State : int { IDLE = 0, FIRE = 1, RUNNING = 2, EXPLODING = 3 };

  static constexpr float k_speed = 0.08f;  // of the path a second: the crossing takes 12.5 s

  void start() override;
  void update() override;

  // --- set on the template ---
  engine::AudioClipPtr Sfx_Engine;
  engine::Ref<engine::Object> Prop;

  State state = State::IDLE;
  glm::vec3 PropRot{0, 0, 15};
  float dist = 0;
  glm::vec3 p1{0}, p2{0}, Dir{0};
  float LaneZ = 85;
  float Roll = 0;
  float RollAmount = 0;
  float ReleasePoint = 0.5f;
  bool Dropped = false;

 private:
  glm::vec3 path_point(float t) const;
};

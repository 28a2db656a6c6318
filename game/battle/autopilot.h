// Autopilot: plays a battle as a player would, for the attract mode and long headless runs. It
// touches the screen through the same input road as a finger: the sea-surface point ahead of the
// nearest enemy ship in the torpedo area, and the sky at aircraft when they come near.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/behaviour.h"

class Autopilot final : public engine::Behaviour {
 public:
  // Objects carrying these tags are what it shoots at (set by the vessel and aircraft templates).
  static constexpr const char* k_ship_tag = "Ship";
  static constexpr const char* k_air_tag = "Airplane";
  // Enemy torpedoes running at the surface are shot at first: each one costs a point of hull.
  static constexpr const char* k_torpedo_tag = "EnemyTorpedo";

  // Seconds a finger stays down, and the pause before the next one; a little jitter keeps it
  // from firing on a metronome.
  float hold_time = 0.25f;
  float rest_time = 0.35f;
  // Torpedo speed it leads its shots with, in world units per second.
  float torpedo_speed = 46.0f;

  void update() override;

 private:
  bool pick_sea_target(glm::vec2& screen);
  bool pick_air_target(glm::vec2& screen);
  glm::vec2 to_screen(const glm::vec3& world_point, bool& visible) const;

  // Reused every frame, so the autopilot allocates nothing once it has seen a busy sea.
  std::vector<engine::Object*> targets_;
  int finger_ = 0;
  bool down_ = false;
  float next_change_ = 0;
  // Last positions seen, to lead moving ships.
  engine::Ref<engine::Object> tracked_;
  glm::vec3 tracked_pos_{0};
  double tracked_time_ = -1;
  glm::vec3 tracked_vel_{0};
};

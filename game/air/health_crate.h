// HealthCrate: the repair crate the health button calls down. It appears at the top of the view
// at a random depth, falls with a slow spin (faster once under water), and bursts on its first
// contact, giving the submarine back its whole hull. A crate that touches nothing sinks away.
#pragma once

#include <glm/vec3.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"

class HealthCrate final : public engine::Behaviour {
 public:
  HealthCrate();
  void start() override;
  void update() override;
  void on_contact(const engine::Contact& c) override;

  // tan(cone_tan degrees) x z: the height of the top of the view at depth z.
  float calc_cone(float z);
  void explode();
  void crate_move();

  // --- set on the template ---
  engine::AudioClipPtr Sfx_break;
  float zmin = 0, zmax = 0;

  // --- set by the controller ---
  engine::Ref<engine::Object> root;

  glm::vec3 direction{0};
  glm::vec3 startpos{0};
  float debug_z = 0, debug_b = 0;
  float cone_tan = 20;
  bool exploding = false;

  // Below this height it sinks at twice the speed; below the other it is gone.
  static constexpr float k_water_line = -1.7f;
  static constexpr float k_gone_below = -10.0f;
  static constexpr float k_effect_seconds = 5.0f;

 private:
  engine::Object& root_object();
};

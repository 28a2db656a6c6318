// Autopilot: plays a battle as a player would, for the attract mode and long headless runs. It
// touches the screen through the same input road as a finger: one finger taps the sea-surface point
// ahead of the nearest enemy ship in the torpedo area, and another holds the sky area so that the deck
// gun's bullets meet incoming torpedoes, convoy crates and aircraft where they will be. The torpedo
// finger also taps the HUD's health and mine buttons when they are ready and worth pressing. A
// battle found paused is resumed, as a player would.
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
  static constexpr const char* k_crate_tag = "ConvoyCrate";
  // The rest of what comes in at the submarine and can be shot out of the air.
  static constexpr const char* k_incoming_tags[] = {"DepthCharge", "Shell", "Missile"};

  // Seconds a finger stays down, and the pause before the next one; a little jitter keeps it
  // from firing on a metronome.
  float hold_time = 0.25f;
  float rest_time = 0.35f;
  // Torpedo speed it leads its shots with, in world units per second.
  float torpedo_speed = 46.0f;

  // It calls a crate once the hull is down to this, and lobs mines whenever ships are about.
  int crate_at_health = 3;
  bool lob_mines = true;

  void update() override;

 private:
  // A tap on a ready HUD launcher button, when one is wanted: the crate first.
  bool pick_button(glm::vec2& screen);
  bool ready_button_centre(const char* name, glm::vec2& screen) const;
  // The torpedo finger; true when it went down this frame.
  bool sea_finger(float now);
  // The gun finger, held while something in reach can be led; it lets go for a frame when the
  // torpedo finger goes down, so that the torpedo finger comes first in the touch list.
  void gun_finger(bool sea_began);
  bool pick_sea_target(glm::vec2& screen);
  bool pick_gun_target(glm::vec2& screen);
  // The sky-area point whose camera ray sends a bullet from the muzzle through `aim`.
  bool gun_screen_point(const glm::vec3& aim, glm::vec2& screen) const;
  glm::vec2 to_screen(const glm::vec3& world_point, bool& visible) const;
  // A HUD widget takes touches there: the sea and gun fingers stay off it, or a target behind the
  // pause button would pause the battle with nobody to resume it.
  bool over_hud(glm::vec2 screen) const;

  // Reused every frame, with room for a busy sea from the start, so the autopilot allocates nothing.
  std::vector<engine::Object*> targets_ = [] {
    std::vector<engine::Object*> v;
    v.reserve(256);
    return v;
  }();
  int finger_ = 0;
  bool down_ = false;
  bool resume_key_down_ = false;  // Escape, pressed to resume a paused battle, let go next frame
  bool on_button_ = false;  // the finger down is a button tap: it stays where it is
  float next_change_ = 0;
  // Last positions seen, to lead moving ships.
  engine::Ref<engine::Object> tracked_;
  glm::vec3 tracked_pos_{0};
  double tracked_time_ = -1;
  glm::vec3 tracked_vel_{0};
  // The gun's target, tracked the same way.
  bool gun_down_ = false;
  int gun_wait_ = 0;
  engine::Ref<engine::Object> gun_tracked_;
  glm::vec3 gun_pos_{0};
  double gun_time_ = -1;
  glm::vec3 gun_vel_{0};
};

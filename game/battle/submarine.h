// Sub: the player's submarine. A touch in the torpedo area aims the arrow at the sea-surface
// point under it and fires torpedoes, spaced by the fire interval and limited in number.
// Torpedo: runs away from the submarine, explodes on its first contact, and leaves play past the
// farthest lane or when its time runs out.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/behaviour.h"
#include "engine/math/camera.h"

// A rectangle in screen pixels, origin at the bottom left, like touch positions.
struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

class Sub final : public engine::Behaviour {
 public:
  static int TorpedosInPlay;
  static int MaxTorpedos;

  int fingercount = 0;
  float firerate = 0.4f;
  float nextfire = 0;
  engine::Ref<engine::Object> arrow;
  engine::math::Plane WaterPlane;
  glm::quat rot{1, 0, 0, 0};
  float icade_angle = 0;
  engine::Ref<engine::Object> uiCamera;  // the UI camera's object; its frame measures the buttons
  engine::Ref<engine::Object> FireMineButton;
  engine::Ref<engine::Object> FireHealthButton;
  ScreenRect MineButtonRect;
  ScreenRect HealthButtonRect;

  void start() override;
  void update() override;

  void getinput();
  void do_arrow_rotation(float x, float y);
  void firetorp();
  static void removetorpedo();

  // The keyboard aim of an external controller: Z and X turn the arrow, space fires.
  void icade_input();
  // The on-screen rectangle of a button, in pixels, from its widget bounds in the 1024 x 768 layout.
  static ScreenRect button_rect(engine::Object* button, engine::Object* ui_camera);

 private:
  void measure_buttons();
  glm::vec2 measured_ratio_{0, 0};  // Gen's ratios when the button rectangles were measured
};

class Torpedo final : public engine::Behaviour {
 public:
  enum class torpedostate { IDLE = 0, FIRE = 1, RUNNING = 2 };

  static constexpr float torp_xs = 1.0f;
  static constexpr float torp_zs = 7.0f;

  Torpedo();
  void start() override;
  void update() override;
  void on_contact(const engine::Contact& c) override;

  void torpedo_move();
  float xsize() const { return torp_xs; }
  float zsize() const { return torp_zs; }
  torpedostate GetTorpedoState() const { return state; }

  engine::Ref<engine::Object> root;
  int mask = 0;
  float dietime = 0;
  glm::vec3 startforward{0, 0, 1};
  torpedostate state = torpedostate::IDLE;

 private:
  void leave_play();
};

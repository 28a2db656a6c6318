// Gen: the class-wide screen metrics against the 1024 x 768 layout, the split between the
// torpedo and deck-gun areas, the per-finger touch record, the blink clock, and two geometry
// formulas. The boot object runs its start-up once and its per-frame operation every frame.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/input.h"
#include "engine/core/object.h"

enum class devicetype : int { Tablet = 0, Phone = 1 };

class Gen {
 public:
  static float Screen_XS, Screen_YS;
  static float NHR, NVR;  // the layout's size; never changed
  static float RatioX, RatioY;
  static float controlsplit;  // touches above this height (pixels from the bottom) are the deck gun's
  static bool landscape;
  static devicetype device;
  static engine::Orientation last;
  static glm::vec2 cursor[2];
  static bool presseddown[2];
  static bool pressedup[2];
  static int down;
  static float flashtimer;
  static bool flashphase;

  // The boot object's start-up call: GenStart(), then the flash clock starts now.
  static void Startup();
  // The boot object's per-frame call: re-measure after a rotation or a resize, run the flash clock.
  static void PerFrame();

  static void GenStart();
  static void GenSet();
  static float DeviceDiagonalSizeInInches();
  static bool CheckOrientation();
  static int cursor_getpressed();
  static float calc_cone(float z);
  static glm::vec3 BallisticVel(engine::Object& origin, glm::vec3 target, float angle);
  static glm::vec3 BallisticVel(glm::vec3 origin, glm::vec3 target, float angle);

  // Back to the class-wide defaults, as at program start (tests).
  static void Reset();
};

// The half-width of the view at depth z, from the scene's main camera: the world x of the
// viewport's left edge at distance z - 19.92 from it. Shared by the battle controller and Gen.
float view_half_width(float z);

/*
 * Keeps the shared screen measurements, touch record and blink phase, and works out view widths
 * and launch velocities. Startup() has to run first; PerFrame() then measures again through
 * GenStart() whenever the screen turns or changes size. Touches are separate: they are refreshed
 * only when cursor_getpressed() is called, which the battle does from its own update.
 */
#include "game/battle/gen.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera_component.h"
#include "game/shell/diagnostics.h"

namespace {
// The physics world's gravity; the engine's default when a world runs without physics.
glm::vec3 world_gravity() {
  auto* p = engine::world().system<engine::PhysicsWorld>();
  return p ? p->gravity() : glm::vec3(0, -9.81f, 0);
}
}  // namespace

float Gen::Screen_XS = 1024, Gen::Screen_YS = 768;
float Gen::NHR = 1024, Gen::NVR = 768;
float Gen::RatioX = 1, Gen::RatioY = 1;
float Gen::controlsplit = 768.0f / 10.0f * 5.5f;
bool Gen::landscape = false;
devicetype Gen::device = devicetype::Phone;
engine::Orientation Gen::last = engine::Orientation::Landscape;
glm::vec2 Gen::cursor[2] = {{0, 0}, {0, 0}};
bool Gen::presseddown[2] = {false, false};
bool Gen::pressedup[2] = {false, false};
int Gen::down = 0;
float Gen::flashtimer = 0;
bool Gen::flashphase = false;

void Gen::Reset() {
  Screen_XS = 1024;
  Screen_YS = 768;
  RatioX = RatioY = 1;
  controlsplit = 768.0f / 10.0f * 5.5f;
  landscape = false;
  device = devicetype::Phone;
  last = engine::Orientation::Landscape;
  cursor[0] = cursor[1] = {0, 0};
  presseddown[0] = presseddown[1] = pressedup[0] = pressedup[1] = false;
  down = 0;
  flashtimer = 0;
  flashphase = false;
}

// Ratios are screen pixels per layout unit: a 2048 x 1536 screen gives 2 and 2, and a split at
// 844.8 pixels, 55% of the height. A square screen counts as portrait.
void Gen::GenSet() {
  const engine::Screen& s = engine::world().screen();
  Screen_XS = static_cast<float>(s.width);
  Screen_YS = static_cast<float>(s.height);
  RatioX = Screen_XS / NHR;
  RatioY = Screen_YS / NVR;
  controlsplit = Screen_YS / 10.0f * 5.5f;
  landscape = Screen_XS > Screen_YS;
}

void Gen::GenStart() {
  GenSet();
  const engine::Screen& s = engine::world().screen();
  // Start from Phone on every measurement, so that a tablet result from an earlier size does not
  // linger.
  device = devicetype::Phone;
  // The diagonal is only measured on the platforms where it decides.
  if (s.platform == engine::RuntimePlatform::Android && DeviceDiagonalSizeInInches() > 6) device = devicetype::Tablet;
  if (s.platform == engine::RuntimePlatform::IPhone && DeviceDiagonalSizeInInches() > 6) device = devicetype::Tablet;
  if (s.platform == engine::RuntimePlatform::MacDesktop) device = devicetype::Tablet;
  landscape = Screen_XS > Screen_YS;
  // Storing the orientation here keeps CheckOrientation() from reporting the same turn again.
  last = s.orientation();
}

void Gen::Startup() {
  GenStart();
  flashtimer = static_cast<float>(engine::world().clock().time());
}

void Gen::PerFrame() {
  // A desktop window is resized without turning, and that must re-measure too.
  const engine::Screen& s = engine::world().screen();
  bool resized = static_cast<float>(s.width) != Screen_XS || static_cast<float>(s.height) != Screen_YS;
  if (CheckOrientation() || resized) GenStart();
  float now = static_cast<float>(engine::world().clock().time());
  if (now >= flashtimer) {
    // Flips every 0.2 seconds, a full blink in 0.4. Counting from now means a long frame causes
    // one late flip, not several in a row.
    flashtimer = now + 0.2f;
    flashphase = !flashphase;
  }
}

float Gen::DeviceDiagonalSizeInInches() {
  const engine::Screen& s = engine::world().screen();
  // Without a reported density, 96 dots per inch is assumed. At 400, a 1920 x 1080 screen is 4.8
  // by 2.7 inches, about 5.5 across, and stays a phone.
  float d = s.dpi > 0 ? s.dpi : 96.0f;
  float w = static_cast<float>(s.width) / d, h = static_cast<float>(s.height) / d;
  float diagonal = std::sqrt(w * w + h * h);
  D::logx("Getting device inches: {0}", diagonal);
  return diagonal;
}

// Reports a turn once, since it stores the new orientation before returning true.
bool Gen::CheckOrientation() {
  engine::Orientation now = engine::world().screen().orientation();
  if (now == last) return false;
  last = now;
  return true;
}

// Records the first two touches and returns a bit mask of those held: 1 for the first, 2 for the
// second, 3 for both. The pressed and released flags describe the current touch list only, so they
// are cleared on every call.
int Gen::cursor_getpressed() {
  const auto& touches = engine::world().input().touches();
  for (int i = 0; i < 2; ++i) {
    presseddown[i] = false;
    pressedup[i] = false;
  }
  for (int i = 0; i < 2; ++i) {
    if (static_cast<int>(touches.size()) > i) {
      const engine::Touch& t = touches[static_cast<std::size_t>(i)];
      cursor[i] = t.position;
      down |= 1 << i;
      if (t.phase == engine::TouchPhase::Began) {
        presseddown[i] = true;
      } else if (t.phase == engine::TouchPhase::Ended) {
        pressedup[i] = true;
        // The bit drops at once, but the cursor keeps the release position until the touch leaves
        // the list.
        down &= ~(1 << i);
      }
    } else {
      down &= ~(1 << i);
      cursor[i] = {0, 0};
    }
  }
  return down;
}

float view_half_width(float z) {
  const engine::CameraComponent* cam = engine::main_camera(engine::world());
  // With no main camera the width is 0, and AddShip() would place ships only their own XSize from
  // the centre.
  if (cam == nullptr) return 0;
  glm::vec3 p = cam->viewport_to_world({0, 6, z - 19.92f});
  // The left edge has a negative x, hence the absolute value; it equals the half-width only while
  // the view is centred on x = 0.
  return std::abs(p.x);
}

float Gen::calc_cone(float z) { return view_half_width(z); }

glm::vec3 Gen::BallisticVel(engine::Object& origin, glm::vec3 target, float angle) {
  return BallisticVel(origin.transform().position(), target, angle);
}

// Finds the velocity that throws a body from origin to target at the given elevation in degrees.
// On level ground the result is exact: 100 units at 45 degrees under 9.81 gives a speed of about
// 31.3. A height difference is only approximated, by adding h / tan(a) to the distance.
glm::vec3 Gen::BallisticVel(glm::vec3 origin, glm::vec3 target, float angle) {
  glm::vec3 dir = target - origin;
  float h = dir.y;
  // Flattened before measuring, so dist is horizontal; the height then set from the angle gives
  // the launch direction.
  dir.y = 0;
  float dist = glm::length(dir);
  float a = angle * 0.017453292f;
  dir.y = dist * std::tan(a);
  dist += h / std::tan(a);
  float g = glm::length(world_gravity());
  float v = std::sqrt(dist * g / std::sin(2 * a));
  float len = glm::length(dir);
  // Some shots have no solution: 10 units away and 20 below at 45 degrees makes dist -10, and the
  // root is not a number. Those, and a target at the origin itself, give zero velocity.
  if (len < 1e-9f || !std::isfinite(v)) return {0, 0, 0};
  return v * (dir / len);
}

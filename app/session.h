// What a run adds around the world: the boot duties when a run starts straight in a scene other
// than the boot scene, the attract-mode autopilot, and the summary printed at the end.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/frame_stats.h"
#include "engine/core/world.h"

namespace app {

// Keys the secured store and measures the screen, as the boot object would have, and keeps the
// touch and blink helpers running every frame.
void start_without_boot(engine::World& world);

// An autopilot that survives scene loads and plays every battle it finds, files a name on the
// high-score screen and starts the next battle from the menu, printing each scene and battle. A run
// asked to start in a battle scene keeps to that mode; any other run plays every mode in turn.
void attach_autopilot(engine::World& world, std::string_view asked_scene);

// Wall-clock cost of world frames, the game logic and physics apart from the drawing of the frame.
class FrameTimer {
 public:
  void begin() { start_ = std::chrono::steady_clock::now(); }
  // After the frame: `render_ms` is the part of it the renderer took (0 when nothing draws).
  // Keeps the frame's cost only while a battle runs, so the idle frames after a game over do not
  // water the figures down; a run without a battle keeps them all.
  void end(const engine::World& world, double render_ms = 0);
  const engine::FrameStats& logic() const { return logic_; }
  const engine::FrameStats& rendering() const { return render_; }
  bool rendered() const { return rendered_; }

 private:
  std::chrono::steady_clock::time_point start_;
  bool battle_seen_ = false;
  bool rendered_ = false;
  engine::FrameStats logic_, render_;
};

// Score, kills, level reached, health, convoy, crates and mines, and frame costs, one per line.
std::string battle_summary(const engine::World& world, long frames, const FrameTimer& timer);

}  // namespace app

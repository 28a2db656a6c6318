// How much of the screen's resolution the 3D scene is drawn at, chosen from how long frames take:
// a device that cannot fill every pixel in time keeps its frame rate with a softer picture, and
// one that can keeps the whole picture. The HUD and the UI are always drawn at full resolution.
#pragma once

namespace engine {

struct DynamicResolutionDesc {
  double budget_ms = 1000.0 / 60.0;  // a frame's time at the rate to hold
  float min_scale = 0.5f;            // never softer than this fraction of each side
  float step = 0.1f;                 // one change of scale
  int window = 30;                   // frames averaged before each decision
  // Frames that only meet the budget (as under a display's vsync) may have room to spare or
  // none: after this many such windows one step finer is tried, and if that misses the budget
  // the wait before the next try doubles, up to max_probe_windows.
  int probe_windows = 4;
  int max_probe_windows = 64;
  // Longer frames are a scene loading or the process held up, not what the scene costs to draw.
  double ignore_over_ms = 250.0;
};

class DynamicResolution {
 public:
  explicit DynamicResolution(DynamicResolutionDesc d = {}) : d_(d) {}

  // One frame's time, from the start of one frame to the start of the next; returns the scale
  // for the frames that follow.
  float frame(double ms);
  float scale() const;
  // Full resolution again, with nothing learnt (a new scene, a resized window).
  void reset();

 private:
  void decide(double mean_ms);
  int max_level() const;

  DynamicResolutionDesc d_;
  int level_ = 0;  // steps below full resolution
  double sum_ms_ = 0;
  int frames_ = 0;
  int on_budget_windows_ = 0;
  int probe_wait_ = -1;  // windows on budget before the next try; -1: not yet set
  bool probing_ = false;
};

}  // namespace engine

// What draws a frame: the GL ES 3 renderer in a window, or nothing in headless runs.
#pragma once

#include <string>

#include "engine/render/image.h"

namespace engine {

class RenderSystem;

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual std::string name() const = 0;
  virtual bool draws() const = 0;
  // Draws the world's cameras and shows the frame. With `capture`, the frame is also read back
  // into `out` before it is shown (false when that is not possible).
  virtual bool render(RenderSystem& scene, Image* capture) = 0;
  // Waits for each frame's drawing to complete before showing it, so that a frame's time
  // includes the GPU's (or llvmpipe's) work. For measurements.
  virtual void set_finish_frames(bool) {}
  // The share of the screen's resolution, along each side, that the 3D scene's cameras draw at
  // (1: all of it); the picture is stretched to the screen, and what follows the last camera with
  // a perspective (the HUD, the UI) is drawn at full resolution over it.
  virtual void set_scene_scale(float) {}
};

}  // namespace engine

// A real SDL window in the offscreen driver (GL ES on llvmpipe, no display needed) with a fresh
// world whose systems draw into it. Tests that need it skip when no GL context can be made.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/sdl/sdl_platform.h"
#include "engine/render/render_system.h"
#include "tests/support/harness.h"

namespace engine::testing {

class Offscreen {
 public:
  // Sets SDL_VIDEODRIVER=offscreen and SDL_AUDIODRIVER=dummy unless they are set. The world keeps
  // its files in data_dir when one is given, else in a temporary folder of its own.
  explicit Offscreen(const std::filesystem::path& data_dir = {});
  ~Offscreen();

  // Empty when all is well, otherwise why the window or its renderer could not be made.
  const std::string& unavailable() const { return why_; }
  SdlPlatform& platform() { return *platform_; }
  World& world() { return harness_->world(); }
  Harness& harness() { return *harness_; }
  RenderSystem& render() { return *renderer(world()); }

  // Polls the window's events and runs a frame of 1/60 s.
  void step(int frames = 1);
  // Runs one frame and returns it as read back from the window (null when that failed).
  const Image* capture();

 private:
  std::unique_ptr<SdlPlatform> platform_;
  std::unique_ptr<Harness> harness_;
  std::string why_;
};

}  // namespace engine::testing

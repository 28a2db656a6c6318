#include "tests/support/offscreen.h"

#include <stdlib.h>

#include "engine/engine.h"

namespace engine::testing {

Offscreen::Offscreen() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  platform_ = SdlPlatform::create(
      SdlPlatformDesc{.vsync = false, .fixed_frame_seconds = 1.0f / 60.0f, .multisample = false}, &why_);
  if (!platform_) return;
  harness_ = std::make_unique<Harness>(HarnessDesc{.install_systems = false});
  install_systems(world(), SystemsDesc{.headless = false, .platform = platform_.get()});
  if (!render().draws()) why_ = "the GL renderer did not start: " + harness_->log_text();
  platform_->poll(world());  // measures the screen before any scene is built
}

Offscreen::~Offscreen() {
  harness_.reset();  // the world's renderer goes before the context it draws with
  platform_.reset();
}

void Offscreen::step(int frames) {
  for (int i = 0; i < frames; ++i) {
    platform_->poll(world());
    world().frame(platform_->frame_seconds());
  }
}

const Image* Offscreen::capture() {
  render().capture_next_frame();
  step();
  return render().captured();
}

}  // namespace engine::testing

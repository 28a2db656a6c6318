// The scripted platform of headless runs and tests: a fixed frame time, a fixed screen, and
// touches and keys queued by a script (a test, the autopilot) that arrive at the next poll.
#pragma once

#include <glm/vec2.hpp>
#include <vector>

#include "engine/core/input.h"
#include "engine/platform/platform.h"

namespace engine {

class HeadlessPlatform final : public Platform {
 public:
  explicit HeadlessPlatform(float frame_seconds = 1.0f / 60.0f) : frame_(frame_seconds) {}

  float frame_seconds() override { return frame_; }
  void set_frame_seconds(float s) { frame_ = s; }
  bool headless() const override { return true; }
  std::string name() const override { return "headless"; }

  // Queued for the next poll, in order.
  void touch_begin(int finger, glm::vec2 pixels);
  void touch_move(int finger, glm::vec2 pixels);
  void touch_end(int finger);
  void touch_cancel(int finger);
  void key_down(Key k);
  void key_up(Key k);
  // The window losing or gaining the player's attention, as the SDL platform sees it: a loss
  // lets go of every key and cancels every touch before the game is told.
  void focus(bool gained);
  void quit() { quit_ = true; }

 protected:
  bool pump(World& world) override;

 private:
  struct Queued {
    InputEvent event;
    int focus = 0;  // 0: an input event; 1: focus gained; -1: focus lost
  };
  float frame_;
  std::vector<Queued> queue_;
  bool quit_ = false;
};

}  // namespace engine

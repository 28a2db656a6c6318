// The game clock: scaled game time for play, unscaled real time for the shell, frame count,
// and the fixed physics step.
#pragma once

#include <cstdint>

namespace engine {

class Clock {
 public:
  static constexpr float k_fixed_step = 0.02f;
  // More fixed steps than this in one frame are dropped: a long stall slows the game down
  // instead of freezing it while physics catches up.
  static constexpr int k_max_fixed_steps = 8;

  float time_scale() const { return time_scale_; }
  void set_time_scale(float s) { time_scale_ = s < 0 ? 0 : s; }

  double time() const { return time_; }                   // game seconds since the world began
  float delta_time() const { return delta_; }              // game seconds of this frame
  double real_time() const { return real_time_; }          // unscaled seconds since the world began
  float unscaled_delta_time() const { return unscaled_delta_; }
  float fixed_delta_time() const { return k_fixed_step; }
  std::uint64_t frame_count() const { return frame_; }

  // Called by the world at the top of a frame. Returns the number of fixed steps due.
  int begin_frame(float real_dt);

 private:
  float time_scale_ = 1.0f;
  double time_ = 0;
  double accumulator_ = 0;
  double real_time_ = 0;
  float delta_ = 0;
  float unscaled_delta_ = 0;
  std::uint64_t frame_ = 0;
};

}  // namespace engine

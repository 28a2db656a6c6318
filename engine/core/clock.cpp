#include "engine/core/clock.h"

#include <algorithm>

namespace engine {

int Clock::begin_frame(float real_dt) {
  real_dt = std::max(real_dt, 0.0f);
  ++frame_;
  unscaled_delta_ = real_dt;
  real_time_ += real_dt;
  delta_ = real_dt * time_scale_;
  time_ += delta_;
  accumulator_ += delta_;
  // A small tolerance keeps 50 frames of exactly 0.02 s from losing a step to rounding.
  int steps = 0;
  while (accumulator_ + 1e-7 >= k_fixed_step) {
    accumulator_ -= k_fixed_step;
    ++steps;
  }
  if (steps > k_max_fixed_steps) steps = k_max_fixed_steps;
  if (accumulator_ < 0) accumulator_ = 0;
  return steps;
}

}  // namespace engine

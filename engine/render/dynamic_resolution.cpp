#include "engine/render/dynamic_resolution.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Over this share of the budget a window is late; at most the second, it is on budget; at most
// the third, it plainly has room for more pixels.
constexpr double k_late = 1.2, k_on_budget = 1.05, k_room = 0.7;
}  // namespace

int DynamicResolution::max_level() const {
  if (d_.step <= 0) return 0;
  return std::max(0, static_cast<int>(std::floor((1.0f - d_.min_scale) / d_.step + 1e-4f)));
}

float DynamicResolution::scale() const { return 1.0f - d_.step * static_cast<float>(level_); }

void DynamicResolution::reset() {
  level_ = 0;
  sum_ms_ = 0;
  frames_ = 0;
  on_budget_windows_ = 0;
  probe_wait_ = d_.probe_windows;
  probing_ = false;
}

float DynamicResolution::frame(double ms) {
  if (probe_wait_ < 0) probe_wait_ = d_.probe_windows;
  if (!(ms >= 0) || ms > d_.ignore_over_ms) return scale();
  sum_ms_ += ms;
  if (++frames_ >= std::max(d_.window, 1)) {
    decide(sum_ms_ / frames_);
    sum_ms_ = 0;
    frames_ = 0;
  }
  return scale();
}

void DynamicResolution::decide(double mean_ms) {
  double budget = d_.budget_ms;
  if (mean_ms > budget * k_late) {
    level_ = std::min(level_ + 1, max_level());
    // A try that missed: wait longer before the next.
    if (probing_) probe_wait_ = std::min(probe_wait_ * 2, d_.max_probe_windows);
    probing_ = false;
    on_budget_windows_ = 0;
    return;
  }
  if (mean_ms > budget * k_on_budget) {  // a little late: hold
    on_budget_windows_ = 0;
    return;
  }
  if (probing_) probe_wait_ = d_.probe_windows;  // the finer picture held the rate
  probing_ = false;
  ++on_budget_windows_;
  if (level_ == 0) return;
  // Plain room is taken at once, unless a step finer has lately missed: then it waits its turn,
  // so that the scale does not swing between two steps.
  bool room = mean_ms <= budget * k_room && probe_wait_ <= d_.probe_windows;
  if (room || on_budget_windows_ >= probe_wait_) {
    --level_;
    probing_ = true;
    on_budget_windows_ = 0;
  }
}

}  // namespace engine

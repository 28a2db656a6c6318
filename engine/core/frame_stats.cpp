#include "engine/core/frame_stats.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
const double k_log_growth = std::log(FrameStats::k_growth);

double upper_edge(std::size_t step) { return FrameStats::k_lowest_ms * std::pow(FrameStats::k_growth, static_cast<double>(step + 1)); }
}  // namespace

void FrameStats::add(double ms) {
  if (!(ms >= 0)) ms = 0;  // a clock that stepped back, or NaN
  std::size_t i = 0;
  if (ms > k_lowest_ms) {
    double step = std::floor(std::log(ms / k_lowest_ms) / k_log_growth);
    i = step >= static_cast<double>(k_steps - 1) ? k_steps - 1 : static_cast<std::size_t>(step);
  }
  ++steps_[i];
  ++count_;
  sum_ += ms;
  max_ = std::max(max_, ms);
}

void FrameStats::clear() {
  steps_.fill(0);
  count_ = 0;
  sum_ = 0;
  max_ = 0;
}

double FrameStats::percentile_ms(double p) const {
  if (count_ == 0) return 0;
  // The same rank an exact sort would give: the k-th smallest, counting from 0.
  auto k = static_cast<std::uint64_t>(std::clamp(p, 0.0, 1.0) * static_cast<double>(count_ - 1));
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < k_steps; ++i) {
    seen += steps_[i];
    if (seen > k) return i == k_steps - 1 ? max_ : std::min(max_, upper_edge(i));
  }
  return max_;
}

}  // namespace engine

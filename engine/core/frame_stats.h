// Figures over a run's frame costs that take the same memory after a minute or a hundred hours:
// the count, mean and maximum exactly, and percentiles from a fixed histogram whose steps grow by
// 1 % from 1 µs up to 100 s (a cheaper frame counts in the bottom step, a dearer one in the top).
#pragma once

#include <array>
#include <cstdint>

namespace engine {

class FrameStats {
 public:
  static constexpr double k_lowest_ms = 0.001;
  static constexpr double k_growth = 1.01;  // each step's upper edge over its lower one
  static constexpr std::size_t k_steps = 1852;  // 0.001 ms × 1.01^1852 > 100 000 ms

  void add(double ms);
  void clear();

  std::uint64_t count() const { return count_; }
  double mean_ms() const { return count_ == 0 ? 0 : sum_ / static_cast<double>(count_); }
  double max_ms() const { return max_; }
  // The cost that the fraction p (0..1) of frames did not exceed, to within 1 %: the upper edge
  // of the step holding that frame, never above the maximum. 0 without frames.
  double percentile_ms(double p) const;

 private:
  std::array<std::uint64_t, k_steps> steps_{};
  std::uint64_t count_ = 0;
  double sum_ = 0;
  double max_ = 0;
};

}  // namespace engine

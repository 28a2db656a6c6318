// The run's frame figures against an exact sort of the same costs.
#include "engine/core/frame_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace {

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct Case {
  const char* name;
  std::vector<double> costs;
};

// A fixed seed gives the same costs on every run, so a failure can be repeated.
std::vector<double> spread(std::size_t n, double lo, double hi, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> d(lo, hi);
  std::vector<double> v(n);
  for (double& x : v) x = d(rng);
  return v;
}

// One frame in fifty is a spike, 100 of 5000, so the 0.99 percentile falls among them: rank 4949
// is the fiftieth spike, 24750 ms.
std::vector<double> with_spikes() {
  std::vector<double> v = spread(5000, 0.2, 0.4, 2);
  for (std::size_t i = 0; i < v.size(); i += 50) v[i] = 250.0 + static_cast<double>(i) * 10;  // up to 50 s
  return v;
}

class FrameStatsCases : public ::testing::TestWithParam<Case> {};

TEST_P(FrameStatsCases, AgreeWithAnExactSortToWithinOnePercent) {
  const std::vector<double>& costs = GetParam().costs;
  engine::FrameStats stats;
  for (double c : costs) stats.add(c);
  ASSERT_EQ(stats.count(), costs.size());
  EXPECT_NEAR(stats.mean_ms(), std::accumulate(costs.begin(), costs.end(), 0.0) / static_cast<double>(costs.size()),
              1e-9);
  EXPECT_DOUBLE_EQ(stats.max_ms(), *std::max_element(costs.begin(), costs.end()));
  for (double p : {0.0, 0.5, 0.9, 0.99, 1.0}) {
    // Copied afresh for each percentile because nth_element reorders its input. It leaves at rank
    // k the value a full sort would put there.
    std::vector<double> s = costs;
    auto k = static_cast<std::size_t>(p * static_cast<double>(s.size() - 1));
    std::nth_element(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(k), s.end());
    double got = stats.percentile_ms(p);
    // The estimate may not fall below the exact value, bar rounding, and may exceed it by about
    // one percent. Costs under k_lowest_ms are held only to that lowest step, where a relative
    // bound would be too strict.
    EXPECT_GE(got + 1e-12, s[k]) << "p=" << p;
    EXPECT_LE(got, std::max(s[k] * 1.0101, engine::FrameStats::k_lowest_ms * 1.0101)) << "p=" << p;
  }
}

INSTANTIATE_TEST_SUITE_P(Costs, FrameStatsCases,
                         ::testing::Values(Case{"one_frame", {3.25}}, Case{"steady", std::vector<double>(1000, 0.5)},
                                           Case{"uniform", spread(20000, 0.0, 20.0, 1)},
                                           Case{"spikes_of_seconds", with_spikes()}, Case{"below_the_bottom_step", spread(500, 0.0, 0.002, 3)},
                                           Case{"one_slow_frame_in_a_hundred",
                                                [] {
                                                  std::vector<double> v(1000, 1.0);
                                                  // Ten slow frames in 1000 sit just above the 0.99
                                                  // rank: 0.99 * 999 truncates to 989, the last of the
                                                  // 990 fast ones, so the answer is near 1 ms, not 40.
                                                  for (std::size_t i = 0; i < v.size(); i += 100) v[i] = 40.0;
                                                  return v;
                                                }()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameStats, EmptyAndClearedAreZeroAndBadCostsCountAsFree) {
  engine::FrameStats stats;
  EXPECT_EQ(stats.percentile_ms(0.99), 0);
  EXPECT_EQ(stats.mean_ms(), 0);
  stats.add(5);
  stats.clear();
  EXPECT_EQ(stats.count(), 0u);
  EXPECT_EQ(stats.max_ms(), 0);
  // A negative or NaN cost still counts as a frame but adds nothing to the maximum or the
  // percentiles.
  stats.add(-1);
  stats.add(std::nan(""));
  EXPECT_EQ(stats.count(), 2u);
  EXPECT_EQ(stats.max_ms(), 0);
  EXPECT_EQ(stats.percentile_ms(1), 0);
}

}  // namespace

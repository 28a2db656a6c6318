// Dynamic resolution: how the scene's share of the screen follows the frames' times.
#include "engine/render/dynamic_resolution.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::DynamicResolution;

// Feeds `frames` frames of `ms` each; returns the scale after each window of 30.
std::vector<float> feed(DynamicResolution& d, double ms, int frames) {
  std::vector<float> out;
  for (int i = 1; i <= frames; ++i) {
    float s = d.frame(ms);
    if (i % 30 == 0) out.push_back(s);
  }
  return out;
}

TEST(DynamicResolution, LateFramesLowerTheScaleStepByStepToItsFloorAndQuickOnesKeepItWhole) {
  struct Case {
    double ms;
    std::vector<float> after_windows;
  } cases[] = {
      {8.0, {1.0f, 1.0f, 1.0f}},                           // room to spare: whole
      {17.0, {1.0f, 1.0f, 1.0f}},                          // on budget: whole
      {19.0, {1.0f, 1.0f, 1.0f}},                          // a little late: held
      {40.0, {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.5f, 0.5f}},  // far too slow: down to the floor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    DynamicResolution d;
    std::vector<float> got = feed(d, c.ms, 30 * static_cast<int>(c.after_windows.size()));
    ASSERT_EQ(got.size(), c.after_windows.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.after_windows[i], 1e-5f) << "window " << i;
  }
}

TEST(DynamicResolution, LoadsAndStallsDoNotCountAndPlainRoomIsTakenBack) {
  DynamicResolution d;
  for (int i = 0; i < 300; ++i) d.frame(1000.0);  // a scene loading, one second a frame
  EXPECT_EQ(d.scale(), 1.0f);
  feed(d, 40.0, 60);
  EXPECT_NEAR(d.scale(), 0.8f, 1e-5f);
  feed(d, 9.0, 60);  // a quiet moment: back up a step a window
  EXPECT_EQ(d.scale(), 1.0f);
}

// Under a display's vsync a frame that meets the budget looks the same with room or without:
// a step finer is tried now and then, and each try that misses waits twice as long for the next.
TEST(DynamicResolution, OnBudgetFramesTryAStepFinerAndBackOffWhenItMisses) {
  DynamicResolution d;
  feed(d, 40.0, 60);
  ASSERT_NEAR(d.scale(), 0.8f, 1e-5f);
  // The device holds 60 Hz at 0.8 and misses it at 0.9: each window's time follows the scale.
  auto ms_at = [](float s) { return s > 0.85f ? 22.0 : 16.7; };
  std::vector<int> tries;  // windows at which a finer step was tried
  for (int w = 0; w < 200; ++w) {
    float before = d.scale();
    for (int i = 0; i < 30; ++i) d.frame(ms_at(d.scale()));
    if (d.scale() > before + 1e-4f) tries.push_back(w);
    ASSERT_GE(d.scale(), 0.8f - 1e-5f) << "it never falls below what holds the rate";
  }
  ASSERT_GE(tries.size(), 3u);
  EXPECT_EQ(tries[0], 3) << "the first try after four windows on budget";
  for (std::size_t i = 2; i < tries.size(); ++i)
    EXPECT_GE(tries[i] - tries[i - 1], tries[i - 1] - tries[i - 2]) << "the waits between tries never shrink";
  EXPECT_LE(tries.size(), 8u) << "a try that misses is not made again and again";
}

}  // namespace

#include "engine/math/spline.h"

#include <gtest/gtest.h>

#include <array>
#include <glm/geometric.hpp>

namespace {

using engine::math::SmoothPath;

// An uneven loop: control points bunched on one side, so a sample by curve parameter would crowd
// there and only a sample by length steps evenly.
constexpr std::array<glm::vec3, 6> k_loop{{{-60, 30, 140}, {-50, 34, 150}, {-40, 38, 158}, {40, 42, 170},
                                          {70, 30, 120}, {0, 26, 100}}};

TEST(SmoothPath, PassesThroughItsControlPoints) {
  for (bool closed : {false, true}) {
    SmoothPath p(k_loop, 60, closed);  // 10 (closed) or 12 (open) segments a span: controls land on points
    int per_span = closed ? 10 : 12;
    for (std::size_t i = 0; i < k_loop.size() - (closed ? 0 : 1); ++i) {
      glm::vec3 q = p.points()[i * static_cast<std::size_t>(per_span)];
      EXPECT_LT(glm::length(q - k_loop[i]), 1e-3f) << "closed " << closed << " control " << i;
    }
    EXPECT_EQ(p.points().size(), 61u);
  }
}

TEST(SmoothPath, ClosedCurveEndsWhereItStarts) {
  SmoothPath p(k_loop, 50, true);
  EXPECT_LT(glm::length(p.point_at(0) - p.point_at(1)), 1e-4f);
  EXPECT_LT(glm::length(p.point_at(0) - k_loop[0]), 1e-4f);
  SmoothPath open(k_loop, 50, false);
  EXPECT_LT(glm::length(open.point_at(1) - k_loop.back()), 1e-3f);
  // Out of range fractions hold the ends.
  EXPECT_EQ(open.point_at(-0.5f), open.point_at(0));
  EXPECT_EQ(open.point_at(1.7f), open.point_at(1));
}

TEST(SmoothPath, EqualFractionsAreEqualStepsAlongTheCurve) {
  SmoothPath p(k_loop, 50, true);
  // Each step of the fraction, walked in fine sub-steps, covers the length over the step count
  // within 1 %, on the bunched side of the loop as on the open side.
  const int steps = 40, fine = 50;
  float expected = p.length() / steps;
  for (int i = 0; i < steps; ++i) {
    float walked = 0;
    for (int k = 0; k < fine; ++k) {
      float a = (static_cast<float>(i) + static_cast<float>(k) / fine) / steps;
      float b = (static_cast<float>(i) + static_cast<float>(k + 1) / fine) / steps;
      walked += glm::length(p.point_at(b) - p.point_at(a));
    }
    EXPECT_NEAR(walked, expected, expected * 0.01f) << "step " << i;
  }
}

TEST(SmoothPath, DegenerateControlsStayPut) {
  std::array<glm::vec3, 1> one{{{3, 4, 5}}};
  SmoothPath p(one, 50, true);
  EXPECT_EQ(p.point_at(0.3f), glm::vec3(3, 4, 5));
  SmoothPath none({}, 50, false);
  EXPECT_EQ(none.point_at(0.5f), glm::vec3(0));
  std::array<glm::vec3, 3> same{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}};
  SmoothPath still(same, 50, true);
  EXPECT_LT(glm::length(still.point_at(0.5f) - glm::vec3(1, 1, 1)), 1e-4f);
  EXPECT_LT(still.length(), 1e-4f);
}

}  // namespace

// The mipmap levels the renderer uploads: each texel the rounded mean of those it covers, odd
// edges and one-texel sides kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/texture.h"

namespace {

struct Halving {
  const char* what;
  int width, height;
  std::vector<std::uint8_t> grey;  // one value a texel, put in all four channels
  int out_width, out_height;
  std::vector<std::uint8_t> expected;
};

TEST(TextureHalfSize, EachTexelIsTheMeanOfThoseItCovers) {
  const Halving cases[] = {
      {"two by two", 2, 2, {0, 255, 100, 101}, 1, 1, {114}},
      // (0+10+40+50)/4 = 25, (20+30+60+70)/4 = 45; the odd last column and row are dropped.
      {"five by three", 5, 3, {0, 10, 20, 30, 99, 40, 50, 60, 70, 99, 99, 99, 99, 99, 99}, 2, 1, {25, 45}},
      {"a row", 4, 1, {0, 2, 4, 7}, 2, 1, {1, 6}},
      {"a column", 1, 3, {8, 12, 200}, 1, 1, {10}},
      {"one texel", 1, 1, {77}, 1, 1, {77}},
  };
  for (const Halving& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> in;
    for (std::uint8_t g : c.grey) in.insert(in.end(), {g, g, g, g});
    std::vector<std::uint8_t> out;
    engine::half_size(in.data(), c.width, c.height, out);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(c.out_width * c.out_height * 4));
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      for (int k = 0; k < 4; ++k) EXPECT_EQ(out[i * 4 + static_cast<std::size_t>(k)], c.expected[i]) << "texel " << i;
  }
}

TEST(TextureHalfSize, ChannelsAreAveragedApart) {
  const std::vector<std::uint8_t> in = {255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 0, 100};
  std::vector<std::uint8_t> out;
  engine::half_size(in.data(), 2, 2, out);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{64, 0, 10, 25}));
}

}  // namespace

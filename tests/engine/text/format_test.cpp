#include "engine/text/format.h"

#include <gtest/gtest.h>

namespace {

using engine::text::format;

TEST(Format, PlaceholdersPatternsAndBadInput) {
  struct Case {
    std::string got, want;
  };
  const Case cases[] = {
      {format("Level {0}", 3), "Level 3"},
      {format("{1} and {0}", "a", "b"), "b and a"},
      {format("{0:0000000}", 4250), "0004250"},
      {format("{0:0000000}", 12345678), "12345678"},
      {format("{0:0000000}", -5), "-0000005"},
      {format("{0:0.00}", 3.14159f), "3.14"},
      {format("{0:0.##}", 2.5), "2.5"},
      {format("{0:#,0}", 1234567), "1,234,567"},
      {format("{0:D3}", 7), "007"},
      {format("{0:F1}", 0.25), "0.3"},
      {format("{0:N0}", 9876543), "9,876,543"},
      {format("{0}", 0.1f), "0.1"},
      {format("{0}", 3.0f), "3"},
      {format("{0}", true), "True"},
      {format("{0,5}|{1,-3}|", 42, "x"), "   42|x  |"},
      {format("{{{0}}}", 1), "{1}"},
      {format("{2} missing", 1), "{2} missing"},
      {format("{x} {0", 1), "{x} {0"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace

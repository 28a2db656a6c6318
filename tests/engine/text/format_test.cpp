/*
 * Checks the text that numbered placeholders give for widths, digit patterns and malformed input,
 * then that formatting into a kept string stops allocating once that string has grown.
 */
#include "engine/text/format.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/alloc_counter.h"

namespace {

using engine::text::format;

TEST(Format, PlaceholdersPatternsAndBadInput) {
  struct Case {
    std::string got, want;
  };
  // Zeros in a pattern set a minimum of digits: 12345678 keeps its eight, and a minus sign comes
  // on top of the seven. A width is likewise a minimum, so 2.5 is not cut to two characters. A
  // placeholder with no argument or no closing brace stays in the text as written.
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
      {format("{0,8}|{0,2}|", 2.5f), "     2.5|2.5|"},
      {format("{{{0}}}", 1), "{1}"},
      {format("{2} missing", 1), "{2} missing"},
      {format("{x} {0", 1), "{x} {0"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// A text made again and again into its kept buffer allocates nothing once the buffer is large
// enough, whatever the length of the arguments' texts or of the text made before it.
TEST(Format, AKeptBufferIsReusedWithoutAllocating) {
  if (!engine::alloc::available()) GTEST_SKIP() << "allocation counter unavailable in this build";
  std::string line;
  auto make = [&](int i) {
    if (i % 2 == 0)
      engine::text::format_to(line, "AddShip {0} in lane {1} at depth {2} from the {3}", "Destroyer_Escort_Long", i,
                              -12.345678f, i % 4 == 0 ? "left" : "right");
    else
      engine::text::format_to(line, "{0,20}", i);
  };
  // These four calls run both patterns and both last words. Later lane numbers have two digits, so
  // a text can still be one character longer than any made here.
  for (int i = 0; i < 4; ++i) make(i);
  engine::alloc::Scope scope;
  for (int i = 0; i < 100; ++i) make(i);
  EXPECT_EQ(scope.allocations(), 0u) << line;
}

}  // namespace

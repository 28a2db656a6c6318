/*
 * Checks that strings sort the way a reader expects rather than by byte value, and that UTF-8 text
 * converts to UTF-16 and ASCII and is validated. The comparison is tried on pairs in both
 * directions, then through a sort of a whole list.
 */
#include "engine/text/collate.h"

#include <gtest/gtest.h>

#include "engine/text/encoding.h"

namespace {

TEST(Collate, OrdersLettersBeforeCaseUnlikeBytes) {
  struct Case {
    const char* lower;
    const char* higher;
  };
  const Case cases[] = {
      {"HardnessLevel", "HSGroup"},  // bytes would put 'S' before 'a'
      {"apple", "Banana"},
      {"a", "A"},  // same letters: lowercase first
      {"Mayhem", "Rank"},
      {"0LScore", "10LScore"},
      {"cote", "côte"},
      {"", "a"},
  };
  for (const auto& c : cases) {
    EXPECT_LT(engine::text::collate_compare(c.lower, c.higher), 0) << c.lower << " / " << c.higher;
    EXPECT_GT(engine::text::collate_compare(c.higher, c.lower), 0) << c.lower << " / " << c.higher;
  }
  EXPECT_EQ(engine::text::collate_compare("Rank", "Rank"), 0);
  std::vector<std::string> keys{"Retro", "HSGroup", "Rank", "HardnessLevel", "Mayhem", "CurrentScore"};
  engine::text::collate_sort(keys);
  EXPECT_EQ(keys, (std::vector<std::string>{"CurrentScore", "HardnessLevel", "HSGroup", "Mayhem", "Rank", "Retro"}));
}

TEST(Encoding, Utf16LittleEndianAndAscii) {
  // "a", "é", and an emoji that needs a surrogate pair.
  std::string text = "a\xc3\xa9\xf0\x9f\x98\x80";
  // The emoji U+1F600 less 0x10000 is 0xF600: its high ten bits make D83D, its low ten DE00, both
  // stored low byte first.
  std::vector<std::uint8_t> want{0x61, 0x00, 0xe9, 0x00, 0x3d, 0xd8, 0x00, 0xde};
  EXPECT_EQ(engine::text::utf16le_bytes(text), want);
  // One question mark stands for a whole character, not for one of its bytes.
  EXPECT_EQ(engine::text::ascii_bytes(text), "a??");
  EXPECT_EQ(engine::text::ascii_bytes("Rank3"), "Rank3");
  EXPECT_TRUE(engine::text::is_valid_utf8(text));
  // 0xC3 opens a two-byte sequence that never ends.
  EXPECT_FALSE(engine::text::is_valid_utf8("a\xc3"));
  EXPECT_FALSE(engine::text::is_valid_utf8("\xff"));
}

}  // namespace

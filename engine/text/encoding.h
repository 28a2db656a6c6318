// Text encodings besides the UTF-8 the game keeps its texts in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::text {

// UTF-16 little-endian code units, two bytes each. Malformed UTF-8 reads as U+FFFD.
std::vector<std::uint8_t> utf16le_bytes(std::string_view utf8);
// One byte per character: ASCII characters as they are, every other character (and each malformed
// UTF-8 sequence) as '?'.
std::string ascii_bytes(std::string_view utf8);
bool is_valid_utf8(std::string_view text);

}  // namespace engine::text

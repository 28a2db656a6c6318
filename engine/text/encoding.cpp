/*
 * Turns UTF-8 into UTF-16LE or ASCII bytes, or checks that it is well formed. The three functions
 * share one walk, each_code_point, and differ in what their callback does with a code point or a
 * malformed sequence.
 */
#include "engine/text/encoding.h"

#include <unicode/utf8.h>

namespace engine::text {

namespace {

// Calls f with each code point, or with -1 for each malformed sequence.
template <class F>
void each_code_point(std::string_view s, F f) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
  std::int32_t i = 0;
  const auto n = static_cast<std::int32_t>(s.size());
  while (i < n) {
    UChar32 c = 0;
    // U8_NEXT moves i past whatever it read, malformed or not, so the loop ends.
    U8_NEXT(p, i, n, c);
    f(c);
  }
}

}  // namespace

std::vector<std::uint8_t> utf16le_bytes(std::string_view utf8) {
  std::vector<std::uint8_t> out;
  out.reserve(utf8.size() * 2);
  auto unit = [&](std::uint32_t u) {
    out.push_back(static_cast<std::uint8_t>(u & 0xff));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  };
  each_code_point(utf8, [&](UChar32 c) {
    if (c < 0) c = 0xfffd;
    if (c < 0x10000) {
      unit(static_cast<std::uint32_t>(c));
    } else {
      // The lead unit goes first: U+1F600 gives D83D DE00, stored as 3D D8 00 DE.
      unit(static_cast<std::uint32_t>(U16_LEAD(c)));
      unit(static_cast<std::uint32_t>(U16_TRAIL(c)));
    }
  });
  return out;
}

std::string ascii_bytes(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  each_code_point(utf8, [&](UChar32 c) { out += (c >= 0 && c < 0x80) ? static_cast<char>(c) : '?'; });
  return out;
}

bool is_valid_utf8(std::string_view text) {
  bool ok = true;
  each_code_point(text, [&](UChar32 c) { ok = ok && c >= 0; });
  return ok;
}

}  // namespace engine::text

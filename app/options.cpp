/*
 * Reads command-line text into numbers, strictly: a parser either uses up the whole text and finds
 * a value that fits, or gives nothing. The whole-number parsers check the form with plain_decimal
 * first and leave overflow to from_chars; parse_size runs parse_whole on both sides. Nothing here
 * keeps state or prints.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace app {

namespace {

bool plain_decimal(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty()) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  // "010" would read as ten here and as eight in many other places: neither guess is made.
  return digits.size() == 1 || digits.front() != '0';
}

}  // namespace

std::optional<long long> parse_whole(std::string_view text, long long min, long long max) {
  if (!plain_decimal(text)) return std::nullopt;
  long long v = 0;
  // On overflow from_chars leaves v at 0, which may lie between min and max, so r.ec must be
  // tested too.
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < min || v > max) return std::nullopt;
  return v;
}

std::optional<std::uint64_t> parse_seed(std::string_view text) {
  // The form check has ruled out empty text, so front() is valid. "-0", which parse_whole takes,
  // is refused here.
  if (!plain_decimal(text) || text.front() == '-') return std::nullopt;
  std::uint64_t v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<double> parse_seconds(std::string_view text, double max) {
  // Stops "-0" as well, which the v < 0 test below would let through.
  if (text.empty() || text.front() == '+' || text.front() == '-' || text.front() == ' ') return std::nullopt;
  double v = 0;
#if defined(__cpp_lib_to_chars)
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  bool whole = r.ec == std::errc() && r.ptr == text.data() + text.size();
#else
  // A C++ library without from_chars for floating point (the browser build's): a stream in the
  // classic locale reads the same decimal and exponent forms, and nothing else is let through.
  bool whole = text.find_first_not_of("0123456789.eE+-") == std::string_view::npos;
  if (whole) {
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    in >> v;
    whole = !in.fail() && in.peek() == std::char_traits<char>::eof();
  }
#endif
  // NaN passes both comparisons, so isfinite has to catch it.
  if (!whole || !std::isfinite(v) || v < 0 || v > max) return std::nullopt;
  return v;
}

// Splits at the first x: "1280x720x2" leaves "720x2" for the height, which parse_whole refuses.
// The outputs are written once both sides hold, so a failure leaves them as they were.
bool parse_size(const std::string& text, int& width, int& height) {
  auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  auto w = parse_whole(std::string_view(text).substr(0, x), 64, 16384);
  auto h = parse_whole(std::string_view(text).substr(x + 1), 64, 16384);
  if (!w || !h) return false;
  width = static_cast<int>(*w);
  height = static_cast<int>(*h);
  return true;
}

std::string quoted(std::string_view text) {
  constexpr std::size_t k_shown = 40;
  std::string out = "'";
  out += text.substr(0, k_shown);
  if (text.size() > k_shown) out += "...";
  return out + "'";
}

}  // namespace app

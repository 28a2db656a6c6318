/*
 * Fills numbered placeholders in a format text and renders numbers by pattern. format_args_to
 * scans the text once, left to right, and hands a placeholder it can resolve to Arg::append_to,
 * which writes straight into the output and turns to format_number when a number carries a
 * pattern. format_number tries the letter patterns first and reads what they refuse as a custom
 * one. Fractions are rounded in fixed_places, which drops the sign, so its callers put the minus
 * back afterwards.
 */
#include "engine/text/format.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace engine::text {

namespace {

// Midpoints round away from zero ("0.25" with one place gives "0.3"), as players expect.
std::string fixed_places(double v, int places) {
  double scale = std::pow(10.0, places);
  double r = std::abs(v) * scale;
  // 0.125 with two places scales to 12.5, rounds to 13 and gives 0.13. The limit lies just below
  // 2^53, above which a double has no fraction left to round.
  if (r < 9e15) v = std::round(r) / scale;
  else v = std::abs(v);
  return fmt::format("{:.{}f}", v, places);
}

std::string group_thousands(const std::string& digits) {
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    out += digits[static_cast<std::size_t>(i)];
    // Counts the digits still to come, so the input must be bare digits without sign or point: in
    // "1234567" six are left after the 1 and three after the 4, which gives "1,234,567".
    int left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out += ',';
  }
  return out;
}

// Standard patterns: D (digits), F (fixed), N (grouped). The number after the letter is a count.
bool standard_pattern(double v, bool is_integer, std::string_view p, std::string& out) {
  if (p.empty()) return false;
  // Clearing this bit turns a lower-case letter into its capital, so "f2" works like "F2".
  char k = static_cast<char>(p[0] & ~0x20);
  if (k != 'D' && k != 'F' && k != 'N') return false;
  int count = -1;
  if (p.size() > 1) {
    count = 0;
    for (char c : p.substr(1)) {
      if (c < '0' || c > '9') return false;
      count = count * 10 + (c - '0');
      // The cap also keeps the count from overflowing on a long run of digits.
      if (count > 40) return false;
    }
  }
  if (k == 'D') {
    if (!is_integer) return false;
    long long i = static_cast<long long>(v);
    std::string d = std::to_string(i < 0 ? -i : i);
    if (static_cast<int>(d.size()) < count) {
      // The count covers digits alone and the sign comes on top: -42 with "D4" gives "-0042".
      std::string padded(static_cast<std::size_t>(count) - d.size(), '0');
      padded.append(d);
      d.swap(padded);
    }
    out.clear();
    if (i < 0) out += '-';
    out += d;
    return true;
  }
  // F and N show two places when no count is given: 1234.5 with "N" gives "1,234.50".
  if (count < 0) count = is_integer && k == 'D' ? 0 : 2;
  std::string fixed = fixed_places(v, count);
  if (k == 'N') {
    auto dot = fixed.find('.');
    std::string ip = fixed.substr(0, dot);
    fixed = group_thousands(ip) + (dot == std::string::npos ? "" : fixed.substr(dot));
  }
  // The minus needs a nonzero digit to stand before, so -0.004 with "F2" gives "0.00" and not
  // "-0.00".
  bool neg = v < 0 && fixed.find_first_not_of("0.,") != std::string::npos;
  out.clear();
  if (neg) out += '-';
  out += fixed;
  return true;
}

}  // namespace

std::string format_number(double v, std::string_view pattern, bool is_integer) {
  std::string std_out;
  if (standard_pattern(v, is_integer, pattern, std_out)) return std_out;
  // Custom pattern: count the digit places before and after the point.
  auto dot = pattern.find('.');
  std::string_view ip = pattern.substr(0, dot);
  std::string_view fp = dot == std::string_view::npos ? std::string_view{} : pattern.substr(dot + 1);
  int min_int = 0, min_frac = 0, max_frac = 0;
  bool grouping = false;
  for (char c : ip) {
    if (c == '0') ++min_int;
    else if (c == ',') grouping = true;
  }
  // A '0' is a place that is kept, a '#' one that shows when needed: "0.0#" sets min_frac to 1 and
  // max_frac to 2.
  for (char c : fp) {
    if (c == '0') { ++min_frac; ++max_frac; }
    else if (c == '#') ++max_frac;
  }
  if (min_int == 0 && ip.find('#') == std::string_view::npos && fp.empty() && ip.find(',') == std::string_view::npos) {
    // Not a number pattern at all: show the plain text.
    return is_integer ? std::to_string(static_cast<long long>(v)) : fmt::format("{}", v);
  }
  // Rounds to the most places allowed; the zeros beyond min_frac are then trimmed, so 1.5 with
  // "0.0##" goes from "1.500" to "1.5".
  std::string s = fixed_places(v, max_frac);
  auto sd = s.find('.');
  std::string ipart = s.substr(0, sd);
  std::string fpart = sd == std::string::npos ? "" : s.substr(sd + 1);
  while (static_cast<int>(fpart.size()) > min_frac && !fpart.empty() && fpart.back() == '0') fpart.pop_back();
  // Without a '0' before the point a lone zero is dropped: 0.5 with "#.##" gives ".5".
  if (ipart == "0" && min_int == 0) ipart.clear();
  if (static_cast<int>(ipart.size()) < min_int) {
    std::string padded(static_cast<std::size_t>(min_int) - ipart.size(), '0');
    padded.append(ipart);
    ipart.swap(padded);
  }
  // Comes after the padding, so that added zeros are grouped too: 12 with "0,000" becomes "0012"
  // and then "0,012".
  if (grouping) ipart = group_thousands(ipart);
  // Zero with "#" has lost all its digits by now; one is put back so that the text is not empty.
  if (ipart.empty() && fpart.empty()) ipart.assign(1, '0');
  bool neg = v < 0 && (ipart.find_first_not_of("0,") != std::string::npos ||
                       fpart.find_first_not_of('0') != std::string::npos);
  std::string out;
  out.reserve(ipart.size() + fpart.size() + 2);
  if (neg) out.push_back('-');
  out.append(ipart);
  if (!fpart.empty()) {
    out.push_back('.');
    out.append(fpart);
  }
  return out;
}

std::string Arg::to_string() const {
  std::string out;
  append_to(out);
  return out;
}

void Arg::append_to(std::string& out, std::string_view pattern) const {
  if (auto* i = std::get_if<std::int64_t>(&v_)) {
    if (!pattern.empty()) {
      out += format_number(static_cast<double>(*i), pattern, true);
      return;
    }
    // Room enough for a 64-bit integer, which takes at most 20 characters with its sign.
    char digits[24];
    auto r = std::to_chars(digits, digits + sizeof digits, *i);
    out.append(digits, r.ptr);
    return;
  }
  // A float is narrowed back before it is printed, since 0.1f printed as a double would read
  // 0.10000000149011612.
  if (auto* d = std::get_if<double>(&v_)) {
    if (!pattern.empty()) out += format_number(*d, pattern, false);
    else if (std::isnan(*d)) out += "NaN";
    else if (std::isinf(*d)) out += *d > 0 ? "Infinity" : "-Infinity";
    else if (is_float_) fmt::format_to(std::back_inserter(out), "{}", static_cast<float>(*d));
    else fmt::format_to(std::back_inserter(out), "{}", *d);
    return;
  }
  if (auto* b = std::get_if<bool>(&v_)) {
    out += *b ? "True" : "False";
    return;
  }
  out += std::get<std::string_view>(v_);
}

std::string Arg::to_string(std::string_view pattern) const {
  std::string out;
  append_to(out, pattern);
  return out;
}

std::string format_args(std::string_view f, std::initializer_list<Arg> args) {
  std::string out;
  format_args_to(out, f, args);
  return out;
}

// The output is cleared before the format text is read, so neither that text nor a text argument
// may view the output's own storage.
void format_args_to(std::string& out, std::string_view f, std::initializer_list<Arg> args) {
  // No reserve: some standard libraries shrink a kept buffer to what is asked, and a fresh short
  // text fits in the string itself.
  out.clear();
  std::size_t i = 0;
  while (i < f.size()) {
    char c = f[i];
    if (c == '{') {
      if (i + 1 < f.size() && f[i + 1] == '{') {
        out += '{';
        i += 2;
        continue;
      }
      auto close = f.find('}', i);
      // An opening brace that is never closed ends the scan, and the rest of the text is copied as
      // it is.
      if (close == std::string_view::npos) {
        out.append(f.substr(i));
        break;
      }
      std::string_view body = f.substr(i + 1, close - i - 1);
      std::string_view pattern;
      // The pattern is split off before the comma is looked for; otherwise the comma in "{0:#,0}"
      // would be taken for the start of a width.
      if (auto colon = body.find(':'); colon != std::string_view::npos) {
        pattern = body.substr(colon + 1);
        body = body.substr(0, colon);
      }
      int width = 0;
      if (auto comma = body.find(','); comma != std::string_view::npos) {
        std::string_view w = body.substr(comma + 1);
        while (!w.empty() && w.front() == ' ') w.remove_prefix(1);
        // from_chars accepts a minus but no plus.
        if (!w.empty() && w.front() == '+') w.remove_prefix(1);
        if (std::from_chars(w.data(), w.data() + w.size(), width).ec != std::errc{}) width = 0;
        body = body.substr(0, comma);
      }
      // At most three digits, which also keeps the index from overflowing.
      bool ok = !body.empty() && body.size() < 4;
      std::size_t index = 0;
      for (char d : body) {
        if (d < '0' || d > '9') ok = false;
        else index = index * 10 + static_cast<std::size_t>(d - '0');
      }
      if (!ok || index >= args.size()) {
        out.append(f.substr(i, close - i + 1));
      } else {
        std::size_t start = out.size();
        (args.begin() + index)->append_to(out, pattern);
        // The width is measured in bytes of the text just appended. 42 in "{0,5}" gets three
        // spaces in front, in "{0,-5}" three behind.
        int pad = std::abs(width) - static_cast<int>(out.size() - start);
        if (pad > 0 && width > 0) out.insert(start, static_cast<std::size_t>(pad), ' ');
        if (pad > 0 && width < 0) out.append(static_cast<std::size_t>(pad), ' ');
      }
      i = close + 1;
    } else if (c == '}' && i + 1 < f.size() && f[i + 1] == '}') {
      out += '}';
      i += 2;
    } else {
      // A single closing brace ends up here too and is copied.
      out += c;
      ++i;
    }
  }
}

}  // namespace engine::text

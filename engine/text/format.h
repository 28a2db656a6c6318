// The game's composite format texts: "{0}", "{1}" placeholders filled with the arguments' text
// forms, with an optional width ("{0,7}", "{0,-7}") and number pattern ("{0:0000000}", "{0:0.00}",
// "{0:#,0}", "{0:D7}", "{0:F2}", "{0:N0}"). "{{" and "}}" stand for braces. A placeholder whose
// argument is missing is left as it stands, so a bad format text never crashes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace engine::text {

class Arg {
 public:
  Arg(int v) : v_(static_cast<std::int64_t>(v)) {}
  Arg(long v) : v_(static_cast<std::int64_t>(v)) {}
  Arg(long long v) : v_(static_cast<std::int64_t>(v)) {}
  Arg(unsigned v) : v_(static_cast<std::int64_t>(v)) {}
  Arg(unsigned long v) : v_(static_cast<std::int64_t>(v)) {}
  Arg(unsigned long long v) : v_(static_cast<std::int64_t>(v)) {}
  Arg(float v) : v_(static_cast<double>(v)), is_float_(true) {}
  Arg(double v) : v_(v) {}
  Arg(bool v) : v_(v) {}
  Arg(const char* v) : v_(std::string_view(v ? v : "")) {}
  Arg(std::string_view v) : v_(v) {}
  Arg(const std::string& v) : v_(std::string_view(v)) {}

  // The plain text form: integers in decimal, floats in their shortest exact form ("0.1", "3"),
  // booleans as "True"/"False".
  std::string to_string() const;
  // With a number pattern; texts ignore it.
  std::string to_string(std::string_view pattern) const;
  // The same appended to `out`: a text made into a kept buffer needs no string of its own, however
  // long the argument's text (the library's short-string room differs between platforms).
  void append_to(std::string& out, std::string_view pattern = {}) const;

 private:
  std::variant<std::int64_t, double, bool, std::string_view> v_;
  bool is_float_ = false;
};

std::string format_args(std::string_view fmt, std::initializer_list<Arg> args);
// The same into `out`, replacing what it held: a text made again and again keeps its buffer.
void format_args_to(std::string& out, std::string_view fmt, std::initializer_list<Arg> args);

template <class... A>
std::string format(std::string_view fmt, const A&... args) {
  return format_args(fmt, {Arg(args)...});
}
template <class... A>
void format_to(std::string& out, std::string_view fmt, const A&... args) {
  format_args_to(out, fmt, {Arg(args)...});
}

// A number with a custom pattern of '0', '#', '.', ','  ("0000000" pads to seven digits).
std::string format_number(double v, std::string_view pattern, bool is_integer);

}  // namespace engine::text

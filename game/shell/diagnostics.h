// D: the game's diagnostics log. logx numbers its lines with the "VOX " prefix across the whole
// run; log, warn and error hand formatted text to the engine log at their level.
#pragma once

#include <string>
#include <string_view>

#include "engine/text/format.h"

class D {
 public:
  // Number of the next logx line; counts every logx line of the run, across scene loads.
  static int cnt;

  // Each line is made in one buffer kept for the thread, so logging in play allocates nothing.
  template <class... A>
  static void logx(std::string_view format, const A&... args) {
    engine::text::format_to(line(), format, args...);
    write_numbered(line());
  }
  template <class... A>
  static void log(std::string_view format, const A&... args) {
    engine::text::format_to(line(), format, args...);
    write_info(line());
  }
  template <class... A>
  static void warn(std::string_view format, const A&... args) {
    engine::text::format_to(line(), format, args...);
    write_warn(line());
  }
  template <class... A>
  static void error(std::string_view format, const A&... args) {
    engine::text::format_to(line(), format, args...);
    write_error(line());
  }

  static void assert_(bool condition) { assert_(condition, "", true); }
  static void assert_(bool condition, std::string_view text) { assert_(condition, text, false); }
  static void assert_(bool condition, std::string_view text, bool pauseOnFail);

  // Set by tests so that a failed assert with pauseOnFail does not stop the test run.
  static bool break_on_assert;
  static int breaks;  // debugger breaks requested so far

 private:
  static std::string& line();
  static void write_numbered(const std::string& text);
  static void write_info(const std::string& text);
  static void write_warn(const std::string& text);
  static void write_error(const std::string& text);
};

/*
 * Passes finished lines to the engine log; the header's templates format into line() and then call
 * the writers here.
 */
#include "game/shell/diagnostics.h"

#include <charconv>
#include <csignal>

#include "engine/core/log.h"

int D::cnt = 0;
bool D::break_on_assert = false;
int D::breaks = 0;

void D::write_numbered(const std::string& text) {
  // A second buffer is needed because logx passes the string that line() returns. With cnt at 12
  // the result starts "VOX 12 ".
  thread_local std::string numbered;
  numbered.assign("VOX ");
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, cnt).ptr;
  numbered.append(digits, end);
  numbered += ' ';
  numbered += text;
  engine::log_info(numbered);
  ++cnt;
}

std::string& D::line() {
  thread_local std::string buffer;
  return buffer;
}

void D::write_info(const std::string& text) { engine::log_info(text); }
void D::write_warn(const std::string& text) { engine::log_warn(text); }
void D::write_error(const std::string& text) { engine::log_error(text); }

void D::assert_(bool condition, std::string_view text, bool pauseOnFail) {
  if (condition) return;
  engine::log_error("assert failed! " + std::string(text));
  if (!pauseOnFail) return;
  // Counted even when break_on_assert is off, so a requested break can be seen without raising the
  // trap.
  ++breaks;
  // The development pause: a debugger stops here. Left off in shipped runs, where the line above
  // is all that happens.
  if (break_on_assert) std::raise(SIGTRAP);
}

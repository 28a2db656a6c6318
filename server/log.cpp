/*
 * Builds each event into one complete line in memory, then hands it to standard error in a single
 * call under a mutex, so lines from different threads do not mix. Field values pass through the
 * quoting, but level, event and field keys are written as given and must be plain words. The quiet
 * flag is atomic because it is read without that mutex.
 */
#include "server/log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace scores {

namespace {
std::mutex g_m;
std::atomic<bool> g_quiet{false};

// A value stays bare only if it is non-empty and has no space, quote, equals sign, backslash or
// control byte. A newline becomes \x0a inside quotes, which keeps one event on one line.
void append_value(std::string& out, const std::string& v) {
  bool plain = !v.empty();
  for (char c : v)
    if (c == ' ' || c == '"' || c == '=' || c == '\\' || static_cast<unsigned char>(c) < 0x20) plain = false;
  if (plain) {
    out += v;
    return;
  }
  out += '"';
  for (char c : v) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
}
}  // namespace

void set_log_quiet(bool quiet) { g_quiet = quiet; }

void log_event(std::string_view level, std::string_view event, std::initializer_list<Field> fields) {
  if (g_quiet) return;
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char ts[96];
  std::snprintf(ts, sizeof ts, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min, tm.tm_sec, ms);
  std::string line = "ts=";
  line += ts;
  line += " level=";
  line += level;
  line += " event=";
  line += event;
  for (const Field& f : fields) {
    line += ' ';
    line += f.first;
    line += '=';
    append_value(line, f.second);
  }
  line += '\n';
  std::lock_guard lock(g_m);
  std::fputs(line.c_str(), stderr);
}

}  // namespace scores

// The brinewake program run as a player or CI runs it: its exit status and everything it printed.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace engine::testing {

#if defined(__SANITIZE_ADDRESS__)
// llvmpipe frees its memory by unloading, which LeakSanitizer reports from modules it cannot
// name; the program's GL runs are checked for leaks in the tests' own process instead.
#define BRINEWAKE_GL_CHILD "ASAN_OPTIONS=detect_leaks=0 "
#else
#define BRINEWAKE_GL_CHILD ""
#endif

struct Outcome {
  int status = -1;
  std::string output;
};

// `env` is what `env` takes before the program (assignments, -u NAME); stderr joins stdout. A
// run still going after `timeout_seconds` (0: no limit) is stopped.
inline Outcome run_game(const std::string& env, const std::string& args, int timeout_seconds = 0) {
  std::string limit = timeout_seconds > 0 ? "timeout " + std::to_string(timeout_seconds) + " " : "";
  std::string cmd = limit + "env " + env + " " + BRINEWAKE_APP_PATH + " " + args + " 2>&1";
  Outcome r;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), p) != nullptr) r.output += buf.data();
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace engine::testing

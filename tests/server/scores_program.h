// The real brinewake-scores program in a child process, for tests that go through it as a game or
// an operator would: started on a loopback port (a free one it picks itself, read back from its
// "listening" line, or the one given), with the store address and the secret given, and killed
// with SIGKILL when it goes. ok() is false, with the reason in why_not(), when it did not come up.
#pragma once

#include <sys/types.h>

#include <string>

namespace scores::testing {

class ScoresProgram {
 public:
  ScoresProgram(const std::string& db, const std::string& secret, int port = 0);
  ~ScoresProgram();
  ScoresProgram(const ScoresProgram&) = delete;
  ScoresProgram& operator=(const ScoresProgram&) = delete;

  bool ok() const { return why_not_.empty(); }
  const std::string& why_not() const { return why_not_; }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Sends the signal and waits for the program to end.
  void kill_now(int sig);

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string why_not_;
};

}  // namespace scores::testing

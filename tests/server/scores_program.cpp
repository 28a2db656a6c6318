/*
 * Starts the scores server as a child process and waits until it answers over HTTP. The parent
 * polls until /healthz returns 200, the child ends or the time limit passes, and leaves any
 * failure in why_not_. pid_ is positive only while there is a child to reap, so kill_now() may run
 * more than once.
 */
#include "tests/server/scores_program.h"

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace scores::testing {

namespace {

constexpr auto k_start_limit = std::chrono::seconds(30);  // a sanitizer build starts slowly

// The port in the program's "listening addr=127.0.0.1:PORT" line, or 0 while there is none.
int listening_port(const std::string& log_file) {
  std::ifstream in(log_file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("listening") == std::string::npos) continue;
    auto at = line.find("addr=127.0.0.1:");
    if (at == std::string::npos) continue;
    return std::atoi(line.c_str() + at + 15);
  }
  return 0;
}

}  // namespace

ScoresProgram::ScoresProgram(const std::string& db, const std::string& secret, int port) : port_(port) {
  // Its log is read for the port it took, then let go.
  static int started = 0;
  const std::string log = (std::filesystem::temp_directory_path() /
                           ("brinewake-scores-" + std::to_string(getpid()) + "-" + std::to_string(++started) + ".log"))
                              .string();
  pid_ = fork();
  if (pid_ == 0) {
    std::string listen = "127.0.0.1:" + std::to_string(port);
    setenv("BRINEWAKE_SCORES_SECRET", secret.c_str(), 1);
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) dup2(fd, STDERR_FILENO);
    execl(BRINEWAKE_SCORES_PATH, "brinewake-scores", "--listen", listen.c_str(), "--db", db.c_str(), "--post-rate", "0",
          static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and buffered output copied from
    // the parent.
    _exit(127);
  }
  if (pid_ < 0) {
    why_not_ = "fork failed";
    return;
  }
  bool up = false;
  auto until = std::chrono::steady_clock::now() + k_start_limit;
  while (!up && std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      // This is the raw wait status, so exit code 127 shows as 32512.
      why_not_ = "brinewake-scores ended at start (status " + std::to_string(status) + ")";
      break;
    }
    // With port 0 the log is read again each round until the port appears; a given port is used as
    // it is.
    if (port_ == 0) port_ = listening_port(log);
    if (port_ != 0) {
      httplib::Client c("127.0.0.1", port_);
      c.set_connection_timeout(1, 0);
      if (auto r = c.Get("/healthz"); r && r->status == 200) up = true;
    }
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!up && why_not_.empty()) why_not_ = "brinewake-scores did not answer /healthz in time";
  std::error_code ec;
  std::filesystem::remove(log, ec);  // it keeps writing to the open file, which goes with it
}

void ScoresProgram::kill_now(int sig) {
  // Without this check, a pid_ of -1 would send the signal to every process the user may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, sig);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

ScoresProgram::~ScoresProgram() { kill_now(SIGKILL); }

}  // namespace scores::testing

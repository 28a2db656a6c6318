/*
 * Runs the server programs through a shell to build a throwaway PostgreSQL server and hand out
 * databases on it. The constructor goes step by step, and the first failure fills why_not_ and
 * returns, which makes ok() false. The paths, user prefix and port it sets on the way are reused
 * in the command lines of fresh_database() and the destructor.
 */
#include "tests/server/pg_server.h"

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/local_http.h"

namespace scores::testing {

namespace {

std::string find_bin() {
  std::error_code ec;
  std::filesystem::path root = "/usr/lib/postgresql";
  if (!std::filesystem::is_directory(root, ec)) return {};
  std::string best;
  for (const auto& e : std::filesystem::directory_iterator(root, ec)) {
    auto bin = e.path() / "bin";
    if (std::filesystem::exists(bin / "initdb", ec) && std::filesystem::exists(bin / "pg_ctl", ec)) best = std::max(best, bin.string());
  }
  return best;
}

// Returns the command's exit code, or -1 when a signal ended it or no pipe could be opened. Output
// is read to its end before pclose, so a talkative command cannot block on a full pipe.
int shell(const std::string& command, std::string* output = nullptr) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return -1;
  std::array<char, 512> buf{};
  std::string out;
  while (fgets(buf.data(), buf.size(), p) != nullptr) out += buf.data();
  int rc = pclose(p);
  if (output != nullptr) *output = out;
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace

PgServer::PgServer() {
  bin_ = find_bin();
  if (bin_.empty()) {
    why_not_ = "PostgreSQL's server programs are not installed (scripts/setup installs postgresql)";
    return;
  }
  char tmpl[] = "/tmp/brinewake-pg-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) {
    why_not_ = "cannot make a folder for the test server";
    return;
  }
  dir_ = tmpl;
  if (geteuid() == 0) {
    passwd* pw = getpwnam("postgres");
    if (pw == nullptr) {
      why_not_ = "running as root and there is no postgres user to run the server as";
      return;
    }
    // mkdtemp makes the folder for its owner alone, so the postgres user could not enter it
    // without this.
    if (chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
      why_not_ = "cannot hand the test server's folder to the postgres user";
      return;
    }
    as_user_ = "runuser -u postgres -- ";
  }
  std::string out;
  if (shell(as_user_ + bin_ + "/initdb -D " + dir_ + "/data -A trust -U brinewake --no-sync -E UTF8", &out) != 0) {
    why_not_ = "initdb failed: " + out;
    return;
  }
  port_ = engine::testing::closed_loopback_port();
  // These options contain spaces, so the single quotes below keep them one argument to -o.
  std::string opts = "-p " + std::to_string(port_) + " -k " + dir_ + " -c listen_addresses=127.0.0.1 -c max_connections=200";
  if (shell(as_user_ + bin_ + "/pg_ctl -D " + dir_ + "/data -l " + dir_ + "/log -w -t 60 -o '" + opts + "' start", &out) != 0) {
    std::string log;
    shell("cat " + dir_ + "/log", &log);
    why_not_ = "pg_ctl start failed: " + out + log;
    return;
  }
}

PgServer::~PgServer() {
  if (!dir_.empty()) {
    // port_ is set only after initdb succeeds, so 0 means there is nothing to stop. -w waits for
    // the shutdown, before the files are removed.
    if (port_ != 0) shell(as_user_ + bin_ + "/pg_ctl -D " + dir_ + "/data -m immediate -w stop");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

std::string PgServer::fresh_database() {
  if (!ok()) return {};
  std::string name = "scores_" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
  std::string out;
  if (shell(as_user_ + bin_ + "/createdb -h 127.0.0.1 -p " + std::to_string(port_) + " -U brinewake " + name, &out) != 0) {
    // This also turns ok() false, so later calls return empty at once.
    why_not_ = "createdb failed: " + out;
    return {};
  }
  return "postgresql://brinewake@127.0.0.1:" + std::to_string(port_) + "/" + name;
}

PgServer& PgServer::shared() {
  static PgServer server;
  return server;
}

}  // namespace scores::testing

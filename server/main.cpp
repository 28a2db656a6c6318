// brinewake-scores: the global high-score service of Brinewake. It answers the game's score posts
// and table downloads, keeps the tables in SQLite (one file) or PostgreSQL (several instances),
// and shows them on a public leaderboard page.
#include <CLI/CLI.hpp>
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "server/http/service.h"
#include "server/log.h"

namespace {

// Built in so a local run works out of the box; a public service sets its own with --secret-file.
constexpr const char* k_built_in_secret = "40717";

// Compares with the ASCII digits directly, so the result does not depend on the locale. Leading
// zeros count as digits: 00042 passes, 42 does not.
bool is_secret(const std::string& s) {
  if (s.size() != 5) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool read_secret(const std::string& file, std::string& secret, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "--secret-file " + file + ": cannot be read";
    return false;
  }
  // Only the first line counts. Trailing blanks and a carriage return are trimmed before the
  // check, so a file with Windows line endings still gives five characters. An empty file leaves
  // an empty string, which the check refuses.
  std::getline(in, secret);
  while (!secret.empty() && (secret.back() == '\r' || secret.back() == ' ' || secret.back() == '\t')) secret.pop_back();
  if (!is_secret(secret)) {
    error = "--secret-file " + file + ": the secret must be 5 decimal digits on the first line";
    return false;
  }
  return true;
}

// Splits at the last colon, so an IPv6 host keeps its own: [::1]:8080 gives host ::1 and port
// 8080. An empty host, as in :8080, is refused. On failure host and port may already be changed,
// so the caller must not use them.
bool split_listen(const std::string& listen, std::string& host, int& port) {
  auto colon = listen.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = listen.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  try {
    std::size_t used = 0;
    port = std::stoi(listen.substr(colon + 1), &used);
    // Comparing used with the length refuses trailing text: for 80x, stoi reads 2 of 3 characters.
    // An empty or huge number makes stoi throw, which ends as false too. Port 0 is allowed and
    // asks for any free port.
    return used == listen.size() - colon - 1 && port >= 0 && port <= 65535;
  } catch (...) {
    return false;
  }
}

// The database address without a password, for the log.
std::string db_for_log(const std::string& db) {
  auto scheme = db.find("://");
  auto at = db.find('@');
  if (scheme == std::string::npos || at == std::string::npos) return db;
  auto colon = db.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return db;
  return db.substr(0, colon) + ":***" + db.substr(at);
}

}  // namespace

// Exits with 2 for a bad listen address or secret, 1 when the store, the board or the port cannot
// be had, and 0 after an orderly stop. The start order is store, board, service; shutdown ends the
// service first and then the board, so that accepted posts still have somewhere to go.
int main(int argc, char** argv) {
  CLI::App cli{"brinewake-scores: the global high-score service of Brinewake"};
  cli.set_version_flag("--version", "brinewake-scores 0.1.0");
  std::string listen = "127.0.0.1:8080";
  std::string db = "sqlite:brinewake-scores.db";
  std::string secret_file;
  int post_rate = 30;
  bool trust_proxy = false;
  int threads = 64;
  std::string play_dir;
  cli.add_option("--listen", listen, "Address to serve on, HOST:PORT")->envname("BRINEWAKE_SCORES_LISTEN")->capture_default_str();
  cli.add_option("--db", db, "Storage: sqlite:PATH or postgresql://USER@HOST:PORT/DB")->envname("BRINEWAKE_SCORES_DB")->capture_default_str();
  cli.add_option("--secret-file", secret_file,
                 "File whose first line is the 5-digit secret shared with the game (default: the built-in one)")
      ->envname("BRINEWAKE_SCORES_SECRET_FILE");
  cli.add_option("--post-rate", post_rate, "Posts a minute per client address; 0 for no limit")
      ->envname("BRINEWAKE_SCORES_POST_RATE")->check(CLI::NonNegativeNumber)->capture_default_str();
  cli.add_flag("--trust-proxy", trust_proxy, "Take the client address from X-Forwarded-For (only behind your own reverse proxy)")
      ->envname("BRINEWAKE_SCORES_TRUST_PROXY");
  cli.add_option("--threads", threads, "Worker threads; each open keep-alive connection holds one")
      ->check(CLI::Range(4, 4096))->capture_default_str();
  cli.add_option("--play", play_dir, "Serve the browser build of the game (make web: build/web/site) under /play/")
      ->envname("BRINEWAKE_SCORES_PLAY")->check(CLI::ExistingDirectory);
  // Returns from main here on a bad option, and also after --help or --version. A value on the
  // command line wins over its environment variable.
  CLI11_PARSE(cli, argc, argv);

  scores::ServiceConfig config;
  if (!split_listen(listen, config.host, config.port)) {
    std::fprintf(stderr, "brinewake-scores: --listen must be HOST:PORT, such as 127.0.0.1:8080\n");
    return 2;
  }
  config.post_rate = post_rate;
  config.trust_proxy = trust_proxy;
  config.threads = threads;
  config.play_dir = play_dir;
  config.secret = k_built_in_secret;
  std::string error;
  // The file wins over the environment variable, and the built-in secret is used, with a warning,
  // only when neither is given. A variable set to nothing counts as not given. A bad secret stops
  // the start instead of falling back to the built-in one.
  if (!secret_file.empty()) {
    if (!read_secret(secret_file, config.secret, error)) {
      std::fprintf(stderr, "brinewake-scores: %s\n", error.c_str());
      return 2;
    }
  } else if (const char* env = std::getenv("BRINEWAKE_SCORES_SECRET"); env != nullptr && *env != 0) {
    if (!is_secret(env)) {
      std::fprintf(stderr, "brinewake-scores: BRINEWAKE_SCORES_SECRET must be 5 decimal digits\n");
      return 2;
    }
    config.secret = env;
  } else {
    scores::log_event("warn", "built_in_secret", {{"hint", "set --secret-file for a public service"}});
  }

  // SIGTERM and SIGINT are taken by one thread, so that shutdown runs in order and not inside a
  // signal handler.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  // New threads inherit this mask, so it must be set before anything below can start one. A thread
  // with these signals unblocked could receive SIGTERM with its default action, which ends the
  // process without the final commit.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a connection the other side has closed would otherwise end the process; now the
  // write just returns an error.
  signal(SIGPIPE, SIG_IGN);

  auto store = scores::open_store(db, error);
  if (!store) {
    scores::log_event("error", "store_failed", {{"db", db_for_log(db)}, {"error", error}});
    return 1;
  }
  scores::Metrics metrics;
  // The callback keeps a reference to metrics, so metrics must be declared before board: locals
  // are destroyed in reverse order, and board goes first.
  scores::Scoreboard board(std::move(store), {.on_commit = [&metrics](double s, std::size_t n, bool ok) {
                                               metrics.commit(s, n, ok);
                                               if (!ok) scores::log_event("error", "commit_failed", {{"posts", std::to_string(n)}});
                                             }});
  if (!board.start(error)) {
    scores::log_event("error", "store_failed", {{"db", db_for_log(db)}, {"error", error}});
    return 1;
  }
  scores::Service service(board, metrics, config);
  // Binding is a step of its own so that a failure is reported before serving starts, and the log
  // line below can ask the service for its port.
  if (!service.bind(error)) {
    scores::log_event("error", "listen_failed", {{"error", error}});
    return 1;
  }
  // sigwait takes a blocked signal as an ordinary return value, so stop() is called from normal
  // thread code. That makes run() return in the main thread, which then does the rest of the
  // shutdown.
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&signals, &sig);
    scores::log_event("info", "stopping", {{"signal", sig == SIGTERM ? "SIGTERM" : "SIGINT"}});
    service.stop();
  });
  scores::log_event("info", "listening", {{"addr", config.host + ":" + std::to_string(service.port())},
                                          {"db", db_for_log(db)},
                                          {"store", board.store().name()},
                                          {"post_rate", std::to_string(config.post_rate)},
                                          {"trust_proxy", config.trust_proxy ? "yes" : "no"}});
  std::fflush(stderr);
  service.run();
  // Requests that were being answered have finished; whatever is still queued is committed now.
  board.stop();
  scores::log_event("info", "stopped");
  if (waiter.joinable()) {
    pthread_kill(waiter.native_handle(), SIGTERM);  // wakes it if the server stopped on its own
    waiter.join();
  }
  return 0;
}

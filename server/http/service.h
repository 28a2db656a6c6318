// brinewake-scores' HTTP side: the game's two requests, the leaderboard pages, /healthz and
// /metrics, on cpp-httplib with keep-alive and a fixed pool of worker threads.
#pragma once

#include <memory>
#include <string>

#include "server/http/metrics.h"
#include "server/http/rate_limit.h"
#include "server/store/scoreboard.h"

namespace httplib {
class Server;
}

namespace scores {

inline constexpr const char* k_post_path = "/game_images/brinewake/PHPGroups/postScoreGroups.php";
inline constexpr const char* k_table_path = "/game_images/brinewake/PHPGroups/getHighscoreGroups.php";

struct ServiceConfig {
  std::string host = "127.0.0.1";
  int port = 8080;        // 0: any free port (tests)
  std::string secret;     // five decimal digits, shared with the game
  int post_rate = 30;     // posts a minute per address; 0: no limit
  bool trust_proxy = false;  // take the client address from X-Forwarded-For
  int threads = 64;       // each keep-alive connection holds one while it is open
  std::size_t max_body = 4096;
  std::string play_dir;   // the browser build's folder (build/web/site), served under /play/
};

class Service {
 public:
  // `metrics` is shared with the scoreboard, which reports its commits there.
  Service(Scoreboard& board, Metrics& metrics, ServiceConfig config);
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Binds the address; false with the reason when it cannot.
  bool bind(std::string& error);
  int port() const { return port_; }
  // Serves until stop(); returns when every connection is closed.
  void run();
  void stop();
  Metrics& metrics() { return metrics_; }
  // The address a request's limits apply to.
  static std::string client_address(const std::string& remote, const std::string& forwarded_for, bool trust_proxy);

 private:
  void routes();

  Scoreboard& board_;
  ServiceConfig config_;
  Metrics& metrics_;
  RateLimit rate_;
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
};

}  // namespace scores

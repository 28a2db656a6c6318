// A web server on a loopback port for tests: register handlers, start it, point a client at
// url(). It stops (and lets hanging handlers go) when it goes out of scope.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace engine::testing {

class LocalHttp {
 public:
  LocalHttp();
  ~LocalHttp();
  LocalHttp(const LocalHttp&) = delete;
  LocalHttp& operator=(const LocalHttp&) = delete;

  httplib::Server& server() { return *server_; }
  // Binds a free loopback port and serves in a thread. Call after registering the handlers.
  void start();
  void stop();
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Handlers that hang wait on this; stop() releases them.
  bool stopping() const { return stopping_; }
  // Waits (in real time, at most `seconds`) while the test's handlers should keep hanging.
  void hang(double seconds) const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
};

// A port on which nothing listens (bound and released at once).
int closed_loopback_port();

}  // namespace engine::testing

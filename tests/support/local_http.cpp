/*
 * Serves a test's handlers from a background thread, and hands out a port on which nothing listens
 * for tests of failed connections.
 */
#include "tests/support/local_http.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace engine::testing {

LocalHttp::LocalHttp() : server_(std::make_unique<httplib::Server>()) {}

LocalHttp::~LocalHttp() { stop(); }

void LocalHttp::start() {
  // Bound before the thread starts, so the port is known when start() returns.
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // The port already listens once bound; a request made now waits in its queue.
}

void LocalHttp::stop() {
  // Set first, so that handlers waiting in hang() return; the join would otherwise wait for them.
  // A second stop() finds no thread to join.
  stopping_ = true;
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

void LocalHttp::hang(double seconds) const {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!stopping_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

int closed_loopback_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname() reads the choice back.
  a.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  int port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

}  // namespace engine::testing

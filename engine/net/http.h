// Asynchronous HTTP form posts. A request is started from game code, advances once per frame in
// the world's loop and never blocks a frame; a routine waits for it with
//
//   engine::net::Reply reply = co_await http->post_form(url, {{"limit", "100"}, {"grp", "7"}});
//
// A routine that ends while it waits (its behaviour or object was destroyed) cancels the request,
// and whatever the peer answers afterwards is dropped. The transport is a backend: libcurl in the
// game (engine/net/curl), a scripted twin in tests (engine/net/null).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/system.h"

namespace engine {
class World;
}

namespace engine::net {

struct FormField {
  std::string name;
  std::string value;
};
using Form = std::vector<FormField>;

// application/x-www-form-urlencoded, fields in the given order: every byte but the unreserved
// ones (letters, digits, '-', '.', '_', '~') is written as %XX, a space too.
std::string encode_form(const Form& fields);
std::string percent_encode(std::string_view text);

// Limits of one request. A peer that does not answer in time or sends a body above max_body
// ends the request with an error; nothing waits for ever.
struct RequestDesc {
  double connect_timeout_seconds = 10;
  double total_timeout_seconds = 20;
  std::size_t max_body_bytes = 1 << 20;
};

struct Request {
  std::string url;
  std::string content_type;
  std::string body;
  RequestDesc limits;
};

// What came back. `error` is empty when the request went through and the peer answered with a
// status below 400; otherwise it says what went wrong ("HTTP 500", "Connection refused", ...).
// `body` is whatever the peer sent, even with an error status.
struct Reply {
  int status = 0;  // 0: no HTTP answer at all
  std::string body;
  std::string error;
  bool ok() const { return error.empty(); }
};

// Whether a request may go to `url`: only http and https with a host, and plain http only to a
// loopback address (localhost, 127.0.0.0/8, [::1]), so that scores and secrets never cross a
// network in the clear. Returns an empty text when allowed, else the reason.
std::string check_url(std::string_view url);
bool is_loopback_host(std::string_view host);

using RequestId = std::uint64_t;

class HttpBackend {
 public:
  virtual ~HttpBackend() = default;
  virtual std::string name() const = 0;
  virtual void start(RequestId id, const Request& request) = 0;
  // The reply of a cancelled request is never reported.
  virtual void cancel(RequestId id) = 0;
  // Moves transfers on without waiting and hands over each finished one. Called once a frame.
  virtual void poll(void (*done)(void* ctx, RequestId id, Reply&& reply), void* ctx) = 0;
};

class Http;

namespace detail {
struct Slot {
  RequestId id = 0;
  bool done = false;
  Reply reply;
  Http* owner = nullptr;  // cleared when the HTTP system goes first
};
}  // namespace detail

// The awaitable handle of one request. Destroying it before the reply came cancels the request.
class PendingReply {
 public:
  PendingReply() = default;
  explicit PendingReply(std::shared_ptr<detail::Slot> slot) : slot_(std::move(slot)) {}
  PendingReply(PendingReply&&) noexcept = default;
  PendingReply& operator=(PendingReply&& o) noexcept;
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply();

  bool done() const { return !slot_ || slot_->done; }
  // The reply so far: the final one once done().
  const Reply& reply() const;
  // Cancels a request still under way; its reply reads as the error "cancelled".
  void cancel();

  bool await_ready() const noexcept { return done(); }
  void await_suspend(Routine::Handle h) const noexcept;
  Reply await_resume();

 private:
  std::shared_ptr<detail::Slot> slot_;
};

class Http final : public System {
 public:
  explicit Http(std::unique_ptr<HttpBackend> backend);
  ~Http() override;
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  // Starts a form post. A refused address (see check_url) finishes at once with its reason.
  PendingReply post_form(std::string url, const Form& fields, const RequestDesc& limits = {});
  std::size_t in_flight() const { return slots_.size(); }
  const std::string& backend_name() const { return backend_name_; }
  // Advances the transfers; the world calls it after the frame's updates, before routines, so a
  // reply that arrives is seen in the same frame. Tests may call it directly.
  void pump();

  void after_update() override { pump(); }

 private:
  friend class PendingReply;
  void cancel(RequestId id);
  static void finished(void* ctx, RequestId id, Reply&& reply);

  std::unique_ptr<HttpBackend> backend_;
  std::string backend_name_;
  std::unordered_map<RequestId, std::shared_ptr<detail::Slot>> slots_;
  RequestId next_id_ = 1;
};

// The world's HTTP system, or nullptr when none is installed.
Http* http(World& world);

}  // namespace engine::net

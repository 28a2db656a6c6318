/*
 * Sends each post through the browser's fetch() and hands the replies to the engine when it polls.
 * Starting a request records it in page-side state on Module, which maps the ids of running
 * requests to their abort controllers and queues finished replies. Promise callbacks fill that
 * queue between frames, and poll() drains it, copying each entry through the wasm heap. The C++
 * side keeps its own list of unreported ids so that its destructor can cancel what is left.
 */
#include "engine/net/fetch/fetch_http.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace engine::net {

namespace {

// The page side: one fetch() per request, an AbortController to cancel it or end it at its
// deadline, and a queue of finished requests that poll() empties.
// clang-format off
EM_JS(void, bw_fetch_start, (double id, const char* url, const char* type, const char* body, int body_len,
                             double timeout_ms, double max_body), {
  var net = Module.brinewakeFetch || (Module.brinewakeFetch = { live: new Map(), done: [] });
  var controller = new AbortController();
  var request = { controller: controller, timedOut: false };
  net.live.set(id, request);
  var finish = function(status, bytes, error) {
    // The first call for an id removes it from live, so a late answer or the rejection caused by
    // an abort queues nothing more.
    if (!net.live.has(id)) return;  // cancelled
    net.live.delete(id);
    clearTimeout(request.timer);
    net.done.push({ id: id, status: status, body: bytes || new Uint8Array(0), error: error });
  };
  request.timer = setTimeout(function() { request.timedOut = true; controller.abort(); }, timeout_ms);
  fetch(UTF8ToString(url), {
    method: 'POST', headers: { 'Content-Type': UTF8ToString(type) },
    body: HEAPU8.slice(body, body + body_len), signal: controller.signal,
    credentials: 'same-origin', redirect: 'error', cache: 'no-store'
  }).then(function(response) {
    var length = Number(response.headers.get('Content-Length') || 0);
    // A declared length above the limit ends the request before its body is read. A missing header
    // counts as 0 and passes, so the real size is checked again after the download.
    if (length > max_body) {
      controller.abort();
      finish(response.status, null, 'the reply is larger than ' + max_body + ' bytes');
      return;
    }
    return response.arrayBuffer().then(function(buffer) {
      if (buffer.byteLength > max_body) {
        finish(response.status, null, 'the reply is larger than ' + max_body + ' bytes');
      } else {
        // An error status keeps its body: a 404 is queued with its bytes and the error 'HTTP 404'.
        finish(response.status, new Uint8Array(buffer), response.status >= 400 ? 'HTTP ' + response.status : "");
      }
    });
  }).catch(function(e) {
    // The timer's abort also lands here as a rejection, so timedOut picks the message: 20000 ms
    // gives 'timed out after 20 s'.
    finish(0, null, request.timedOut ? 'timed out after ' + timeout_ms / 1000 + ' s'
                                     : (e && e.message ? e.message : 'the request failed'));
  });
});

EM_JS(void, bw_fetch_cancel, (double id), {
  var net = Module.brinewakeFetch;
  if (!net) return;
  var request = net.live.get(id);
  if (request) {
    // Removed before the abort, so the rejection that follows finds no entry. The filter below
    // covers the other case, a reply already queued but not yet polled.
    net.live.delete(id);
    clearTimeout(request.timer);
    request.controller.abort();
  }
  net.done = net.done.filter(function(d) { return d.id !== id; });
});

// Takes the oldest finished request: its id (0 when none), status, and body and error copied
// into malloc'd memory that the caller frees.
EM_JS(double, bw_fetch_take, (int* status, char** body, int* body_len, char** error), {
  var net = Module.brinewakeFetch;
  if (!net || net.done.length === 0) return 0;
  var d = net.done.shift();
  var bytes = d.body;
  var b = _malloc(bytes.length + 1);
  HEAPU8.set(bytes, b);
  HEAPU8[b + bytes.length] = 0;
  var e = _malloc(lengthBytesUTF8(d.error) + 1);
  stringToUTF8(d.error, e, lengthBytesUTF8(d.error) + 1);
  HEAP32[status >> 2] = d.status;
  HEAP32[body >> 2] = b;
  HEAP32[body_len >> 2] = bytes.length;
  HEAP32[error >> 2] = e;
  return d.id;
});
// clang-format on

class FetchHttp final : public HttpBackend {
 public:
  ~FetchHttp() override {
    // The page state outlives this object. Without the cancels, a later Http, whose ids start at 1
    // again, could receive an old reply under a reused id.
    for (RequestId id : live_) bw_fetch_cancel(static_cast<double>(id));
  }
  std::string name() const override { return "fetch"; }

  void start(RequestId id, const Request& r) override {
    live_.push_back(id);
    // The page side copies the address, type and body before this returns, so the pointers into r
    // need to hold only for the call.
    bw_fetch_start(static_cast<double>(id), r.url.c_str(), r.content_type.c_str(), r.body.data(),
                   static_cast<int>(r.body.size()), r.limits.total_timeout_seconds * 1000.0,
                   static_cast<double>(r.limits.max_body_bytes));
  }

  void cancel(RequestId id) override {
    bw_fetch_cancel(static_cast<double>(id));
    forget(id);
  }

  void poll(void (*done)(void* ctx, RequestId id, Reply&& reply), void* ctx) override {
    for (;;) {
      int status = 0, body_len = 0;
      char* body = nullptr;
      char* error = nullptr;
      auto id = static_cast<RequestId>(bw_fetch_take(&status, &body, &body_len, &error));
      if (id == 0) return;
      Reply reply{.status = status, .body = std::string(body, static_cast<std::size_t>(body_len)), .error = error};
      std::free(body);
      std::free(error);
      forget(id);
      done(ctx, id, std::move(reply));
    }
  }

 private:
  void forget(RequestId id) {
    for (auto it = live_.begin(); it != live_.end(); ++it) {
      if (*it == id) {
        live_.erase(it);
        return;
      }
    }
  }

  std::vector<RequestId> live_;
};

}  // namespace

std::unique_ptr<HttpBackend> make_fetch_http() { return std::make_unique<FetchHttp>(); }

}  // namespace engine::net

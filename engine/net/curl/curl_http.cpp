/*
 * Sends HTTP POST requests through one libcurl multi handle, without blocking the caller. start
 * configures a transfer and hands it to libcurl, poll moves the transfers along and reports
 * finished ones through its callback, and cancel drops one unreported. libcurl keeps raw pointers
 * into each Transfer, so a Transfer must stay alive at a fixed address until release has detached
 * its handle. Nothing here locks the request state.
 */
#include "engine/net/curl/curl_http.h"

#include <curl/curl.h>

#include <mutex>
#include <vector>
#include <unordered_map>

namespace engine::net {

namespace {

// Everything libcurl points into during one request. It lives on the heap, so its address survives
// the move into transfers_.
struct Transfer {
  RequestId id = 0;
  CURL* easy = nullptr;
  std::string body;        // the request body; libcurl reads it in place
  std::string received;
  std::size_t max_body = 0;
  bool too_big = false;
  curl_slist* headers = nullptr;
  char error[CURL_ERROR_SIZE] = {};
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  // Checked before appending, so received never exceeds the limit. With a limit of 100 and 90
  // held, 10 more bytes fit and 11 end the transfer.
  if (t->received.size() + n > t->max_body) {
    t->too_big = true;
    return 0;  // ends the transfer with a write error
  }
  t->received.append(data, n);
  return n;
}

// Rounds to the nearest millisecond. libcurl reads 0 as no total timeout, and as its own default
// for the connect timeout.
long to_ms(double seconds) { return seconds <= 0 ? 0L : static_cast<long>(seconds * 1000.0 + 0.5); }

class CurlHttp final : public HttpBackend {
 public:
  explicit CurlHttp(CURLM* multi) : multi_(multi) {}
  // Easy handles must leave the multi handle before it is cleaned up. Requests still pending get
  // no callback.
  ~CurlHttp() override {
    for (auto& [id, t] : transfers_) release(*t);
    curl_multi_cleanup(multi_);
  }

  std::string name() const override { return "curl"; }

  void start(RequestId id, const Request& request) override {
    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->body = request.body;
    t->max_body = request.limits.max_body_bytes;
    t->easy = curl_easy_init();
    if (t->easy == nullptr) {
      // Queued and not reported here, so the callback runs only from poll.
      early_.push_back({id, Reply{.error = "cannot start a request"}});
      return;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is handed back as it came: its 3xx status is in the reply and, being under 400,
    // sets no error.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, to_ms(request.limits.connect_timeout_seconds));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, to_ms(request.limits.total_timeout_seconds));
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.c_str());
    // The explicit size lets a body containing zero bytes go out whole.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
    curl_easy_setopt(e, CURLOPT_USERAGENT, "brinewake/0.1");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &on_data);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    // Lets poll find the Transfer again from a finished easy handle.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    std::string type = "Content-Type: " + request.content_type;
    t->headers = curl_slist_append(nullptr, type.c_str());
    // No "Expect: 100-continue" round trip for small forms.
    t->headers = curl_slist_append(t->headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    if (CURLMcode rc = curl_multi_add_handle(multi_, e); rc != CURLM_OK) {
      early_.push_back({id, Reply{.error = curl_multi_strerror(rc)}});
      release(*t);
      return;
    }
    // An id must not be reused while its request is in flight, as the map holds one transfer per
    // id.
    transfers_.emplace(id, std::move(t));
  }

  void cancel(RequestId id) override {
    auto it = transfers_.find(id);
    if (it != transfers_.end()) {
      release(*it->second);
      transfers_.erase(it);
    }
    std::erase_if(early_, [&](const Early& e) { return e.id == id; });
  }

  void poll(void (*done)(void*, RequestId, Reply&&), void* ctx) override {
    for (Early& e : early_) done(ctx, e.id, std::move(e.reply));
    early_.clear();
    if (transfers_.empty()) return;
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      if (t == nullptr) continue;
      Reply reply;
      long status = 0;
      curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
      reply.status = static_cast<int>(status);
      CURLcode rc = msg->data.result;
      // Tested before rc, because stopping in on_data also makes libcurl report a write error,
      // which would hide the real reason.
      if (t->too_big) {
        reply.error = "reply larger than " + std::to_string(t->max_body) + " bytes";
        reply.body.clear();
      } else if (rc != CURLE_OK) {
        reply.error = t->error[0] != 0 ? std::string(t->error) : std::string(curl_easy_strerror(rc));
        // Whatever arrived before the failure is passed on along with the error.
        reply.body = std::move(t->received);
      } else {
        reply.body = std::move(t->received);
        // To libcurl an HTTP error status is still a completed transfer, so the error is set here;
        // the body is kept.
        if (status >= 400) reply.error = "HTTP " + std::to_string(status);
      }
      // Copied because erasing the entry destroys t. release also invalidates msg, so its result
      // was read earlier.
      RequestId id = t->id;
      auto it = transfers_.find(id);
      release(*t);
      if (it != transfers_.end()) transfers_.erase(it);
      // Called last, when the transfer is already gone from the map and this pass no longer uses t
      // or it.
      done(ctx, id, std::move(reply));
    }
  }

 private:
  struct Early {
    RequestId id;
    Reply reply;
  };

  // Detaches the handle before freeing it, and frees the headers only after the handle that refers
  // to them. The null checks make a second call do nothing.
  void release(Transfer& t) {
    if (t.easy != nullptr) {
      curl_multi_remove_handle(multi_, t.easy);
      curl_easy_cleanup(t.easy);
      t.easy = nullptr;
    }
    if (t.headers != nullptr) {
      curl_slist_free_all(t.headers);
      t.headers = nullptr;
    }
  }

  CURLM* multi_;
  std::unordered_map<RequestId, std::unique_ptr<Transfer>> transfers_;
  // Requests that failed in start, waiting for the next poll to report them.
  std::vector<Early> early_;
};

}  // namespace

std::unique_ptr<HttpBackend> make_curl_http(std::string* error) {
  static std::once_flag once;
  static CURLcode init = CURLE_OK;
  // libcurl's global set-up runs once per process. Its result stays in init, so after a failure
  // later calls report the same error without trying again.
  std::call_once(once, [] { init = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (init != CURLE_OK) {
    if (error != nullptr) *error = std::string("libcurl: ") + curl_easy_strerror(init);
    return nullptr;
  }
  CURLM* multi = curl_multi_init();
  if (multi == nullptr) {
    if (error != nullptr) *error = "libcurl: cannot make a multi handle";
    return nullptr;
  }
  // The backend takes ownership of multi and cleans it up in its destructor.
  return std::make_unique<CurlHttp>(multi);
}

}  // namespace engine::net

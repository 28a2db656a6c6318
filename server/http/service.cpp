/*
 * Serves the score board over HTTP: posts and table requests, health and metrics, HTML pages and,
 * when configured, the game's static files. The constructor registers the routes; bind must then
 * succeed before run, which blocks until stop is called. A post passes the rate limit, then
 * check_post, then the board, and each outcome is counted, logged and answered. Handlers run at
 * the same time on the pool's threads and share the board, the metrics and the rate limiter.
 */
#include "server/http/service.h"

#include <httplib.h>

#include <chrono>

#include "server/http/rules.h"
#include "server/log.h"
#include "server/page/page.h"

namespace scores {

namespace {

// One worker thread takes a request from the pre-routing handler through to the logger, so a value
// per thread carries the arrival time without a lock.
thread_local std::chrono::steady_clock::time_point t_arrival;

// A bounded set of path labels for the metrics.
std::string path_label(const std::string& path) {
  // Other paths share one label, so requests for made-up paths cannot grow the metrics maps.
  // "/group/7" becomes "/group", and the files under /play/ count as "other".
  if (path == k_post_path || path == k_table_path || path == "/" || path == "/healthz" || path == "/metrics") return path;
  if (path.rfind("/group/", 0) == 0) return "/group";
  return "other";
}

// The pointer leads into the request's own parameters and is valid only while the request lives.
// Null means the field was not sent, which is different from an empty one.
const std::string* field(const httplib::Request& rq, const char* name) {
  auto it = rq.params.find(name);
  return it == rq.params.end() ? nullptr : &it->second;
}

void text(httplib::Response& rs, int status, std::string_view body) {
  rs.status = status;
  rs.set_content(std::string(body), "text/plain; charset=utf-8");
}

}  // namespace

// rate_ reads config_ and not the parameter, which has been moved from by then; config_ must
// therefore stay declared before rate_ in the class.
Service::Service(Scoreboard& board, Metrics& metrics, ServiceConfig config)
    : board_(board), config_(std::move(config)), metrics_(metrics), rate_(config_.post_rate),
      server_(std::make_unique<httplib::Server>()) {
  routes();
}

Service::~Service() { stop(); }

std::string Service::client_address(const std::string& remote, const std::string& forwarded_for, bool trust_proxy) {
  if (!trust_proxy || forwarded_for.empty()) return remote;
  // The proxy appends the address it saw last; anything before it came from the client.
  std::string last = forwarded_for.substr(forwarded_for.rfind(',') == std::string::npos ? 0 : forwarded_for.rfind(',') + 1);
  // Trims the blanks around the last entry: "a, b" gives "b". If that entry is blank, the
  // connection's own address is used.
  auto b = last.find_first_not_of(" \t");
  auto e = last.find_last_not_of(" \t");
  return b == std::string::npos ? remote : last.substr(b, e - b + 1);
}

void Service::routes() {
  httplib::Server& s = *server_;
  int threads = config_.threads;
  // httplib takes ownership of the pool returned here. The thread count is copied into the lambda,
  // so it does not depend on the config later.
  s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  s.set_payload_max_length(config_.max_body);
  s.set_keep_alive_max_count(100000);
  s.set_keep_alive_timeout(10);
  s.set_tcp_nodelay(true);
  s.set_read_timeout(10, 0);
  s.set_write_timeout(10, 0);

  s.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    t_arrival = std::chrono::steady_clock::now();
    // Unhandled lets the request go on to its normal route.
    return httplib::Server::HandlerResponse::Unhandled;
  });
  s.set_logger([this](const httplib::Request& rq, const httplib::Response& rs) {
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t_arrival).count();
    std::string label = path_label(rq.path);
    metrics_.request(label, rs.status, seconds);
    // A body over the limit is turned away by httplib before the post handler runs, so this
    // refusal has to be counted here.
    if (label == k_post_path && rs.status == 413) metrics_.post_refused("too_large");
  });

  auto post = [this](const httplib::Request& rq, httplib::Response& rs) {
    std::string addr = client_address(rq.remote_addr, rq.get_header_value("X-Forwarded-For"), config_.trust_proxy);
    // Refused posts leave the handler through this one place, which keeps the metric, the log
    // entry and the reply on the same reason.
    auto refuse = [&](Refusal r, int status) {
      metrics_.post_refused(std::string(reason_label(r)));
      log_event("info", "post_refused", {{"reason", std::string(reason_label(r))}, {"addr", addr}});
      text(rs, status, reason_body(r));
    };
    // Comes before the fields are checked, so malformed posts use up tokens too.
    if (!rate_.allow(addr)) return refuse(Refusal::RateLimited, 429);
    Post p;
    Refusal r = check_post({field(rq, "name"), field(rq, "score"), field(rq, "rank"), field(rq, "grp"), field(rq, "hash")},
                           config_.secret, p);
    if (r != Refusal::None) return refuse(r, r == Refusal::BadHash ? 403 : 400);
    // Copied out now because p is moved into the board, and the log entry needs these values
    // afterwards.
    std::string grp = std::to_string(p.grp), score = std::to_string(p.score), name = p.name;
    switch (board_.post(std::move(p))) {
      case Scoreboard::Outcome::Stored:
        metrics_.post_accepted();
        log_event("info", "post_accepted", {{"grp", grp}, {"score", score}, {"name", name}, {"addr", addr}});
        return text(rs, 200, "done");
      case Scoreboard::Outcome::Failed: return refuse(Refusal::Storage, 503);
      case Scoreboard::Outcome::Closed: return refuse(Refusal::Closing, 503);
    }
  };
  s.Post(k_post_path, post);

  s.Post(k_table_path, [this](const httplib::Request& rq, httplib::Response& rs) {
    const std::string* limit = field(rq, "limit");
    const std::string* grp = field(rq, "grp");
    // A missing limit and a bad one both end as an empty l and get the same reply, while a missing
    // grp and a bad one are told apart below.
    auto l = limit ? parse_bounded(*limit, 1, k_table_rows) : std::nullopt;
    auto g = grp ? parse_bounded(*grp, 0, k_groups - 1) : std::nullopt;
    if (!grp) return text(rs, 400, reason_body(Refusal::MissingField));
    if (!g) return text(rs, 400, reason_body(Refusal::BadGroup));
    if (!l) return text(rs, 400, reason_body(Refusal::BadLimit));
    text(rs, 200, board_.table_reply(*g, *l));
  });

  s.Get("/healthz", [this](const httplib::Request&, httplib::Response& rs) {
    text(rs, 200, std::string("ok ") + board_.store().name() + "\n");
  });
  s.Get("/metrics", [this](const httplib::Request&, httplib::Response& rs) {
    rs.set_content(metrics_.text(), "text/plain; version=0.0.4; charset=utf-8");
  });
  s.Get("/", [this](const httplib::Request&, httplib::Response& rs) {
    rs.set_content(render_index(board_.counts()), "text/html; charset=utf-8");
  });
  // One or two digits give 0 to 99, so stoi cannot fail and the number stays within the groups
  // that posts may use. "/group/100" matches no route and gets the 404 page. A change to the
  // number of groups must be made in this pattern too.
  s.Get(R"(/group/(\d{1,2}))", [this](const httplib::Request& rq, httplib::Response& rs) {
    int g = std::stoi(rq.matches[1].str());
    rs.set_content(render_group(g, board_.table(g)), "text/html; charset=utf-8");
  });
  // The game itself, as static files: its requests then come from the service's own origin.
  if (!config_.play_dir.empty()) {
    s.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    s.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
    s.set_file_extension_and_mimetype_mapping("webmanifest", "application/manifest+json");
    // The trailing slash matters to the browser, which resolves the page's relative links against
    // it.
    s.Get("/play", [](const httplib::Request&, httplib::Response& rs) { rs.set_redirect("/play/"); });
    // With no-cache the browser may keep the files but must ask the server again before using
    // them.
    s.set_mount_point("/play/", config_.play_dir, {{"Cache-Control", "no-cache"}});
  }
  s.set_error_handler([](const httplib::Request& rq, httplib::Response& rs) {
    // Only these cases get a body here; other errors, such as the 400 and 403 of a refused post,
    // keep the text their handler set.
    if (rs.status == 404 && rq.method == "GET") rs.set_content(render_not_found(), "text/html; charset=utf-8");
    else if (rs.status == 413) rs.set_content("refused: the request is too large", "text/plain; charset=utf-8");
  });
}

bool Service::bind(std::string& error) {
  if (config_.port == 0) {
    // Port 0 lets the system pick a free port, and port_ then holds the real one. Failure gives -1
    // in both branches, so one test below covers them.
    port_ = server_->bind_to_any_port(config_.host.c_str());
  } else {
    port_ = server_->bind_to_port(config_.host.c_str(), config_.port) ? config_.port : -1;
  }
  if (port_ <= 0) {
    error = "cannot listen on " + config_.host + ":" + std::to_string(config_.port);
    return false;
  }
  return true;
}

void Service::run() { server_->listen_after_bind(); }

// run blocks its thread, so this has to be called from another one to end it. The destructor calls
// it as well, so it may run twice.
void Service::stop() { server_->stop(); }

}  // namespace scores

// Frames keep their pace while the network does not answer: the menu's steady frame with no
// request, and with requests hanging on a local server that accepts them and never replies (a new
// one started every 100 frames, up to eight at once). Reported: mean, p99 and longest frame.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "engine/net/http.h"
#include "game/shell/secured_store.h"
#include "tests/support/harness.h"
#include "tests/support/local_http.h"

namespace {

void run_frames(benchmark::State& state, bool hanging) {
  engine::testing::LocalHttp server;
  server.server().Post("/hang", [&](const httplib::Request&, httplib::Response& rs) {
    server.hang(60);
    rs.set_content("late", "text/plain");
  });
  server.start();
  engine::testing::Harness h;
  Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
  h.load("menuscene");
  h.step(60);
  engine::net::Http* http = engine::net::http(h.world());
  std::deque<engine::net::PendingReply> open;
  std::vector<double> ms;
  ms.reserve(200000);
  long frame = 0;
  for (auto _ : state) {
    if (hanging && frame % 100 == 0) {
      if (open.size() >= 8) open.pop_front();  // cancelled
      open.push_back(http->post_form(server.url() + "/hang", {{"limit", "100"}, {"grp", "7"}}));
    }
    auto t0 = std::chrono::steady_clock::now();
    h.step();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    ++frame;
  }
  open.clear();
  server.stop();
  if (std::getenv("BENCH_NET_SLOWEST") != nullptr) {
    std::vector<std::pair<double, long>> slow;
    for (std::size_t i = 0; i < ms.size(); ++i) slow.emplace_back(ms[i], static_cast<long>(i));
    std::sort(slow.rbegin(), slow.rend());
    for (std::size_t i = 0; i < 8 && i < slow.size(); ++i) std::fprintf(stderr, "frame %ld: %.3f ms\n", slow[i].second, slow[i].first);
  }
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double v : ms) sum += v;
  state.counters["mean_ms"] = sum / static_cast<double>(ms.size());
  state.counters["p99_ms"] = ms[static_cast<std::size_t>(0.99 * static_cast<double>(ms.size() - 1))];
  state.counters["max_ms"] = ms.back();
}

void BM_MenuFrameNoRequest(benchmark::State& state) { run_frames(state, false); }
void BM_MenuFrameWhileRequestsHang(benchmark::State& state) { run_frames(state, true); }
BENCHMARK(BM_MenuFrameNoRequest)->Iterations(20000);
BENCHMARK(BM_MenuFrameWhileRequestsHang)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();

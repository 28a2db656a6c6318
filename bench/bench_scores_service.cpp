// The high-score service's own work per request, without the network: checking a signed post,
// cutting a table reply from memory, and a group commit of a batch of posts on SQLite (durable,
// so it is the disk's sync that counts).
#include <benchmark/benchmark.h>

#include "engine/crypto/crypto.h"
#include "server/http/rules.h"
#include "server/store/scoreboard.h"
#include "tests/support/harness.h"

namespace {

void BM_CheckSignedPost(benchmark::State& state) {
  std::string name = "ANN", score = "5000", rank = "3", grp = "7";
  std::string hash = scores::post_hash(name, 5000, 3, 7, "40717");
  scores::Post out;
  for (auto _ : state) {
    auto r = scores::check_post({&name, &score, &rank, &grp, &hash}, "40717", out);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_CheckSignedPost);

struct Board {
  engine::testing::TempDir dir;
  std::unique_ptr<scores::Scoreboard> board;
  Board() {
    std::string error;
    board = std::make_unique<scores::Scoreboard>(scores::open_sqlite_store((dir.path() / "b.db").string(), error));
    board->start(error);
  }
};

void BM_TableReplyFromMemory(benchmark::State& state) {
  Board b;
  for (int i = 0; i < 100; ++i) b.board->post({7, "P" + std::to_string(i), 1000 + i, i % 12});
  for (auto _ : state) benchmark::DoNotOptimize(b.board->table_reply(7, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_TableReplyFromMemory)->Arg(100)->Arg(10);

// Posts from many request threads share commits: the rate of durable posts with N posters.
void BM_DurablePostsOnSqlite(benchmark::State& state) {
  static Board* b = nullptr;
  if (state.thread_index() == 0) b = new Board();
  int i = 0;
  for (auto _ : state) b->board->post({(state.thread_index() + i++) % 100, "B", 1000, 1});
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    delete b;
    b = nullptr;
  }
}
BENCHMARK(BM_DurablePostsOnSqlite)->Threads(1)->Threads(32)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

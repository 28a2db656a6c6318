/*
 * Exercises the score service over HTTP, first inside this process and then as the real program in
 * a child process. Running joins store, scoreboard, metrics and service and serves them from a
 * thread; the ServiceTest cases go through it on both back ends. post_form() signs what it sends
 * with the secret the service was given, so a hash fails to match only where a test builds the
 * form by hand. The durability runs start the program, stop it with a signal under load, start it
 * again on the same store and look for each acknowledged name. The last test compares the page
 * with what a browser makes of it.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "engine/crypto/crypto.h"
#include "server/http/rules.h"
#include "server/http/service.h"
#include "server/log.h"
#include "game/scores/score_client.h"
#include "server/page/page.h"
#include "tests/server/pg_server.h"
#include "tests/server/scores_program.h"
#include "tests/support/harness.h"
#include "tests/support/local_http.h"

namespace scores {
namespace {

// Shared by sign(), the services started here and the client under test; with differing values
// every signed post would be refused for its hash.
constexpr const char* k_secret = "13579";

// The fields are joined as decimal text with no separators, in the order name, score, rank, group,
// and the secret comes last: ("ANN", 5000, 3, 7) gives "ANN500037" plus the secret. Another order
// gives another hash.
std::string sign(const std::string& name, int score, int rank, int grp) {
  return engine::crypto::md5_hex(ascii_of(name) + std::to_string(score) + std::to_string(rank) + std::to_string(grp) + k_secret);
}

// The hash is made from the same values that are sent, so the form is consistent by construction.
// A test that needs a mismatch has to write its own Params.
httplib::Params post_form(const std::string& name, int score, int rank, int grp) {
  return {{"name", name}, {"score", std::to_string(score)}, {"rank", std::to_string(rank)}, {"grp", std::to_string(grp)},
          {"hash", sign(name, score, rank, grp)}};
}

// Calls check_post() directly, with no service or store. Each row is one post and the single
// refusal expected for it.
TEST(PostRules, EachFieldIsCheckedBeforeTheStore) {
  struct Case {
    std::string name, score, rank, grp, hash;
    Refusal want;
  };
  auto ok_hash = [](const std::string& n, int s, int r, int g) { return sign(n, s, r, g); };
  // Ten characters but twenty bytes: accepted as a name, while the same with one more letter is
  // refused, so the limit of ten counts characters and not bytes.
  const std::string ten_e = "\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89\xc3\x89";  // 10 x É
  // Rows with the hash "x" would fail the hash check too; expecting the field's own refusal pins
  // down that a bad field is reported ahead of a bad hash. Group 100 is the first past the last
  // group, 99, and 99999999999 does not fit a 32-bit int.
  const Case cases[] = {
      {"ANN", "5000", "3", "7", ok_hash("ANN", 5000, 3, 7), Refusal::None},
      {"", "5000", "3", "7", ok_hash("", 5000, 3, 7), Refusal::None},
      {ten_e, "1", "0", "0", ok_hash("??????????", 1, 0, 0), Refusal::None},  // outside ASCII hashes as '?'
      {"ANN", "5000", "3", "7", ok_hash("ANN", 5000, 3, 7).substr(0, 31) + "0", Refusal::BadHash},
      {"ANN", "5001", "3", "7", ok_hash("ANN", 5000, 3, 7), Refusal::BadHash},
      {"ANN", "5000", "3", "100", "x", Refusal::BadGroup},
      {"ANN", "5000", "3", "-1", "x", Refusal::BadGroup},
      {"ANN", "-5", "3", "7", "x", Refusal::BadScore},
      {"ANN", "12a", "3", "7", "x", Refusal::BadScore},
      {"ANN", "99999999999", "3", "7", "x", Refusal::BadScore},
      {"ANN", "5", "x", "7", "x", Refusal::BadRank},
      {"ABCDEFGHIJK", "5", "3", "7", "x", Refusal::BadName},
      {ten_e + "E", "5", "3", "7", "x", Refusal::BadName},
      {"A\tB", "5", "3", "7", "x", Refusal::BadName},
      {"A\nB", "5", "3", "7", "x", Refusal::BadName},
      {"A\x01", "5", "3", "7", "x", Refusal::BadName},
      {"A\xc3", "5", "3", "7", "x", Refusal::BadName},          // cut UTF-8
      {"\xc0\xaf", "5", "3", "7", "x", Refusal::BadName},       // overlong
  };
  for (const Case& c : cases) {
    Post p;
    EXPECT_EQ(check_post({&c.name, &c.score, &c.rank, &c.grp, &c.hash}, k_secret, p), c.want) << c.name << " " << c.score;
  }
  std::string n = "A";
  Post p;
  // A null pointer means the field was not sent, which differs from an empty one: the empty name
  // above passes. The missing score is reported even though "A" is no valid rank or group either.
  EXPECT_EQ(check_post({&n, nullptr, &n, &n, &n}, k_secret, p), Refusal::MissingField);
}

// --- A running service on each back end ---

enum class Backend { Sqlite, Postgres };
// Shown by name in test listings rather than by its bytes.
void PrintTo(Backend b, std::ostream* os) { *os << (b == Backend::Sqlite ? "Sqlite" : "Postgres"); }

// One complete service in this process. Members are destroyed in reverse order, so the service
// goes before the board and metrics it refers to, and the temporary folder goes after the board
// that may have its database there. The commit callback holds `this`, so the object must stay
// where it was built.
struct Running {
  std::unique_ptr<engine::testing::TempDir> dir;
  Metrics metrics;
  std::unique_ptr<Scoreboard> board;
  std::unique_ptr<Service> service;
  std::thread thread;
  std::string db;

  // A given address lets two instances share a store, or a second one reopen it; otherwise each
  // gets a fresh database. A failing step throws with its reason, and the thread starts last, so
  // no throw can leave a joinable thread behind.
  Running(Backend b, int post_rate, std::string db_address = {}, std::string play_dir = {}) {
    set_log_quiet(true);
    dir = std::make_unique<engine::testing::TempDir>();
    if (!db_address.empty()) db = db_address;
    else if (b == Backend::Sqlite) db = "sqlite:" + (dir->path() / "scores.db").string();
    else db = testing::PgServer::shared().fresh_database();
    std::string error;
    auto store = open_store(db, error);
    if (!store) throw std::runtime_error(error);
    // The callback feeds each commit's duration, size and outcome to the metrics, which the
    // /metrics page is later checked for.
    board = std::make_unique<Scoreboard>(std::move(store), ScoreboardDesc{.on_commit = [this](double s, std::size_t n, bool ok) { metrics.commit(s, n, ok); }});
    if (!board->start(error)) throw std::runtime_error(error);
    service = std::make_unique<Service>(*board, metrics, ServiceConfig{.port = 0, .secret = k_secret, .post_rate = post_rate, .threads = 16, .play_dir = play_dir});
    // Binding before the thread starts means the port chosen for 0 is known, and url() and
    // client() are usable, as soon as the constructor returns.
    if (!service->bind(error)) throw std::runtime_error(error);
    thread = std::thread([this] { service->run(); });
  }
  // The order matters: stopping the service lets run() return, the join waits for that, and only
  // then is the board stopped, so no request is still being served from a stopped board.
  ~Running() {
    service->stop();
    thread.join();
    board->stop();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(service->port()); }
  // A new client for each call, so threads posting at once share no connection. The ten-second
  // read timeout turns a hung service into a failed test.
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", service->port());
    c.set_read_timeout(10, 0);
    return c;
  }
  // The result is empty when no answer came at all, so it has to be tested before use where that
  // can happen.
  httplib::Result post(const std::string& name, int score, int rank, int grp) const {
    return client().Post(std::string(k_post_path) + "?", post_form(name, score, rank, grp));
  }
  // The default limit of 100 is the largest the service takes. A failed request gives a text of
  // its own, so it cannot pass for the "Empty" of a group without scores.
  std::string table(int grp, int limit = 100) const {
    auto r = client().Post(k_table_path, httplib::Params{{"limit", std::to_string(limit)}, {"grp", std::to_string(grp)}});
    return r ? r->body : "(no answer)";
  }
};

class ServiceTest : public ::testing::TestWithParam<Backend> {
 protected:
  // Skipping here keeps the test body from running. The shared server is asked for only in the
  // PostgreSQL case, so the SQLite cases do not depend on it.
  void SetUp() override {
    if (GetParam() == Backend::Postgres && !testing::PgServer::shared().ok())
      GTEST_SKIP() << "no PostgreSQL test server: " << testing::PgServer::shared().why_not();
  }
  // A rate of 0 sets no limit on posts, which the tests that send many from one address rely on.
  std::unique_ptr<Running> start(int post_rate = 0) { return std::make_unique<Running>(GetParam(), post_rate); }
};

// FIRST and SECOND both score 500 and must stay in posting order, between TOP and LOW, which were
// posted out of order.
TEST_P(ServiceTest, PostsComeBackBestFirstWithTiesInPostingOrder) {
  auto s = start();
  EXPECT_EQ(s->table(7), "Empty");
  for (auto [name, score] : std::vector<std::pair<std::string, int>>{{"LOW", 10}, {"FIRST", 500}, {"TOP", 900}, {"SECOND", 500}}) {
    auto r = s->post(name, score, 2, 7);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "done");
  }
  // A far higher score in group 8 must not show up in group 7's table.
  s->post("OTHER", 5000, 1, 8);
  EXPECT_EQ(s->table(7), "TOP\t900\t2\nFIRST\t500\t2\nSECOND\t500\t2\nLOW\t10\t2\n");
  // The limit is applied after sorting: two rows are the best two, not the first two posted.
  EXPECT_EQ(s->table(7, 2), "TOP\t900\t2\nFIRST\t500\t2\n");
  EXPECT_EQ(s->table(8), "OTHER\t5000\t1\n");
  EXPECT_EQ(s->table(9), "Empty");
  // The accepted limits are 1 to 100, so these are the values just outside each end and one that
  // is no number.
  for (std::string limit : {"0", "101", "x"}) {
    auto r = s->client().Post(k_table_path, httplib::Params{{"limit", limit}, {"grp", "7"}});
    EXPECT_EQ(r->status, 400) << limit;
  }
}

// 130 distinct scores, 1000 to 1129, go into one group from six threads. The best hundred are P129
// down to P30, whatever order the posts arrive in.
TEST_P(ServiceTest, TheTableKeepsTheBestHundredAndSurvivesARestart) {
  // The folder belongs to the test and not to either Running, so the database outlives the first
  // service.
  auto dir = std::make_unique<engine::testing::TempDir>();
  std::string db = GetParam() == Backend::Sqlite ? "sqlite:" + (dir->path() / "s.db").string() : testing::PgServer::shared().fresh_database();
  std::string before;
  {
    Running s(GetParam(), 0, db);
    std::vector<std::thread> posters;
    for (int t = 0; t < 6; ++t)
      posters.emplace_back([&, t] {
        // Each thread starts at its own number and steps by six, so together they post every i
        // from 0 to 129 exactly once.
        for (int i = t; i < 130; i += 6) s.post("P" + std::to_string(i), 1000 + i, i % 12, 3);
      });
    for (auto& p : posters) p.join();
    before = s.table(3);
  }
  EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 100);
  // The rank posted is i % 12: 129 gives 9 here, and 30 gives 6 in the last row.
  EXPECT_EQ(before.substr(0, before.find('\n')), "P129\t1129\t9");
  // The search starts at size - 2 to step over the final newline, so it finds the one that ends
  // the row before the last.
  EXPECT_EQ(before.substr(before.rfind('\n', before.size() - 2) + 1), "P30\t1030\t6\n");
  // The first service was stopped at the end of its block, so this one can know the table only
  // from the store.
  Running again(GetParam(), 0, db);
  EXPECT_EQ(again.table(3), before);
}

TEST_P(ServiceTest, RefusedPostsGetAReasonNeverDoneAndAreCounted) {
  auto s = start();
  // The hash is a real one, but for a score of 1 while 999 is sent, so only the comparison with
  // the sent fields can refuse it.
  auto forged = s->client().Post(std::string(k_post_path) + "?",
                                 httplib::Params{{"name", "EVE"}, {"score", "999"}, {"rank", "1"}, {"grp", "7"}, {"hash", sign("EVE", 1, 1, 7)}});
  EXPECT_EQ(forged->status, 403);
  EXPECT_EQ(forged->body, "refused: the hash does not match");
  auto long_name = s->post("ABCDEFGHIJK", 5, 1, 7);
  EXPECT_EQ(long_name->status, 400);
  EXPECT_NE(long_name->body, "done");
  std::string huge(64 * 1024, 'x');
  auto big = s->client().Post(k_post_path, huge, "application/x-www-form-urlencoded");
  // The service has to answer an oversized body, not just drop the connection.
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  EXPECT_EQ(s->table(7), "Empty");

  // What looks like SQL is a name like any other.
  for (std::string name : {"x');DROP--", "' OR 1=1", "\"; --", "{a\\b}"}) {
    // Each name fits the ten-character limit, so nothing but its odd characters could get it
    // refused.
    EXPECT_EQ(s->post(name, 77, 1, 5)->body, "done") << name;
  }
  // All four score 77, so they come back in posting order, byte for byte as sent.
  EXPECT_EQ(s->table(5), "x');DROP--\t77\t1\n' OR 1=1\t77\t1\n\"; --\t77\t1\n{a\\b}\t77\t1\n");
  auto page = s->client().Get("/group/5");
  // The table download gives names raw, but the page is HTML and must show the apostrophe as an
  // entity; the raw form may not appear.
  EXPECT_NE(page->body.find("x&#39;);DROP--"), std::string::npos);
  EXPECT_EQ(page->body.find("' OR 1=1"), std::string::npos);

  std::string metrics = s->client().Get("/metrics")->body;
  // One refusal of each kind was provoked above, and the four accepted posts are the four odd
  // names.
  EXPECT_NE(metrics.find("brinewake_scores_posts_refused_total{reason=\"bad_hash\"} 1"), std::string::npos) << metrics;
  EXPECT_NE(metrics.find("brinewake_scores_posts_refused_total{reason=\"bad_name\"} 1"), std::string::npos);
  EXPECT_NE(metrics.find("brinewake_scores_posts_refused_total{reason=\"too_large\"} 1"), std::string::npos);
  EXPECT_NE(metrics.find("brinewake_scores_posts_accepted_total 4"), std::string::npos);
  EXPECT_NE(metrics.find("brinewake_scores_commit_seconds_count"), std::string::npos);
  EXPECT_EQ(s->client().Get("/healthz")->status, 200);
}

// All posts come from the loopback address and so share one allowance: with a rate of 5, eight
// quick posts give five accepted and three refused.
TEST_P(ServiceTest, AFloodFromOneAddressIsAnswered429) {
  auto s = start(5);
  int done = 0, limited = 0;
  for (int i = 0; i < 8; ++i) {
    auto r = s->post("F" + std::to_string(i), i, 0, 1);
    if (r->status == 200) ++done;
    if (r->status == 429) ++limited;
  }
  EXPECT_EQ(done, 5);
  EXPECT_EQ(limited, 3);
  // Only the accepted posts may have reached the store. F0, with a score of 0, counts as a row
  // like the others.
  std::string table = s->table(1);
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 5);
}

TEST_P(ServiceTest, TheGamesOwnClientPostsAndDownloads) {
  auto s = start();
  s->post("BOB", 4000, 2, 7);
  engine::testing::Harness h;
  // Stands in for the game's high score screen: it runs the client's routines as a behaviour and
  // records what the client tells it as a score board. The panel starts shown, so finding it
  // hidden at the end proves that the client hid it.
  struct Screen final : engine::Behaviour, ScoreBoard {
    std::map<int, std::string> rows;
    bool panel = true;
    int saves = 0;
    void ShowPleaseWait(bool v) override { panel = v; }
    void SetGlobalEntry(int k, const std::string& name, int score, int rank) override {
      rows[k] = name + " " + std::to_string(score) + " " + std::to_string(rank);
    }
    void SaveLocalScores() override { ++saves; }
    void UpdateScores() override {}
    // The test itself starts only the post; a download requested through this call runs as another
    // routine on the screen.
    void GetScoreFromServer() override { start_routine(client->GetScoreFromServer()); }
    ScoreClient* client = nullptr;
  };
  auto& screen = h.world().create_object("HighScores").add<Screen>();
  ScoreClient client(screen, ScoreSettings{.base_url = s->url(), .secret = k_secret});
  client.grp = 7;
  // The client needs the screen to be built, so the pointer back is set afterwards, and before the
  // first routine that may lead to a download.
  screen.client = &client;
  screen.start_routine(client.PostScoreToServer("ANN", 5000, 3, 7));
  // Frames have a fixed simulated length but the HTTP exchange takes real time, so the deadline is
  // on the real clock.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  h.step();
  // The client can be idle between post and download, so being idle is not enough; a save must
  // have happened too. The short sleep leaves time for the exchange.
  while ((client.busy() > 0 || screen.saves == 0) && std::chrono::steady_clock::now() < until) {
    h.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // ANN's new 5000 ranks above BOB's earlier 4000, and the first row without a score gets the
  // placeholder.
  EXPECT_EQ(screen.rows[0], "ANN 5000 3");
  EXPECT_EQ(screen.rows[1], "BOB 4000 2");
  EXPECT_EQ(screen.rows[2], "- Empty - 0 0");
  EXPECT_FALSE(screen.panel);
  EXPECT_FALSE(h.logged("There was an error"));
}

// The names end up in the test listing, as in
// Backends/ServiceTest.AFloodFromOneAddressIsAnswered429/Sqlite.
INSTANTIATE_TEST_SUITE_P(Backends, ServiceTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return info.param == Backend::Sqlite ? "Sqlite" : "Postgres"; });

// Two services on one database, each with its own board: the post goes to the first and only the
// second is read.
TEST(PostgresInstances, APostToOneInstanceReachesTheOthersTable) {
  if (!testing::PgServer::shared().ok()) GTEST_SKIP() << "no PostgreSQL test server: " << testing::PgServer::shared().why_not();
  std::string db = testing::PgServer::shared().fresh_database();
  Running a(Backend::Postgres, 0, db), b(Backend::Postgres, 0, db);
  ASSERT_EQ(a.post("ANN", 300, 1, 42)->body, "done");
  // The second instance may learn of the post a little later, so its table is polled; after ten
  // seconds the comparison below fails with what it still shows.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (b.table(42) == "Empty" && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(b.table(42), "ANN\t300\t1\n");
}

// The browser build is served under /play/, so the game's posts are same-origin; nothing outside
// its folder can be read through it.
TEST(PlayPage, ServesTheBrowserBuildUnderPlayAndNothingBesideIt) {
  engine::testing::TempDir site;
  std::ofstream(site.path() / "index.html") << "<!doctype html><title>Brinewake</title>";
  std::ofstream(site.path() / "brinewake.wasm") << "\0asm";
  // The file lies beside the site folder and its name begins with the folder's, so even a check
  // that merely compares the start of the path would let it through.
  std::ofstream(site.path().parent_path() / (site.path().filename().string() + "-secret.txt")) << "no";
  Running r(Backend::Sqlite, 0, {}, site.path().string());
  auto c = r.client();
  auto page = c.Get("/play/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<title>Brinewake</title>"), std::string::npos);
  auto wasm = c.Get("/play/brinewake.wasm");
  ASSERT_TRUE(wasm);
  // Browsers compile WebAssembly while it streams in only when it comes with this type.
  EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
  // Without the closing slash, the page's relative links would resolve against the root, hence the
  // redirect. The client does not follow it by default, so the 302 itself is seen.
  auto bare = c.Get("/play");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->status, 302);
  EXPECT_EQ(bare->get_header_value("Location"), "/play/");
  auto outside = c.Get("/play/../" + site.path().filename().string() + "-secret.txt");
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->status, 404);
  // It lies outside the temporary folder, whose removal would not take it along.
  std::filesystem::remove(site.path().parent_path() / (site.path().filename().string() + "-secret.txt"));
  // Without a folder there is no game to serve.
  Running bare_service(Backend::Sqlite, 0);
  auto none = bare_service.client().Get("/play/");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 404);
}

// Renders the pages directly from made-up rows. Group 99 has no scores and must be linked all the
// same.
TEST(LeaderboardPage, ListsEveryGroupAndEscapesNames) {
  std::array<int, k_groups> counts{};
  counts[7] = 2;
  std::string index = render_index(counts);
  EXPECT_NE(index.find("href=\"/group/99\""), std::string::npos);
  EXPECT_NE(index.find("2 scores"), std::string::npos);
  EXPECT_NE(index.find("name=\"viewport\""), std::string::npos);
  EXPECT_EQ(index.find("<script"), std::string::npos);
  std::string page = render_group(7, {{"<b>A&B</b>", 10, 11}, {"", 5, 0}});
  // The ampersand must be escaped once only: were it replaced after the angle brackets, "<b>"
  // would come out as "&amp;lt;b&amp;gt;".
  EXPECT_NE(page.find("&lt;b&gt;A&amp;B&lt;/b&gt;"), std::string::npos);
  // The second row's empty name is shown as a word, and the first row's rank of 11 picks its badge
  // class.
  EXPECT_NE(page.find("Unknown"), std::string::npos);
  EXPECT_NE(page.find("badge r11"), std::string::npos);
}

// --- The real program: killed with SIGKILL under load, every post answered "done" is kept ---

void durable_under_load(const std::string& db, int sig) {
  // Chosen before the program starts, so the posters and the restarted program can use the same
  // port.
  int port = engine::testing::closed_loopback_port();
  // Guards `acked`, which all sixteen posters append to.
  std::mutex m;
  std::vector<std::pair<int, std::string>> acked;  // group, name
  std::atomic<int> sent{0};
  {
    // The block ends the first run completely before the second program opens the same store.
    testing::ScoresProgram p(db, k_secret, port);
    ASSERT_TRUE(p.ok()) << p.why_not();
    std::atomic<bool> stop{false};
    std::vector<std::thread> posters;
    for (int t = 0; t < 16; ++t)
      posters.emplace_back([&, t] {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(5, 0);
        // At most 100 posts per group, so that every acknowledged one must be in its table.
        for (int i = 0; i < 600 && !stop; ++i) {
          // t * 600 + i runs from 0 to 9599, so over 100 groups each gets at most 96 posts. All
          // score the same, so a fuller table would drop some of them.
          int grp = (t * 600 + i) % k_groups;
          std::string name = "T" + std::to_string(t) + "N" + std::to_string(i);
          ++sent;
          auto r = c.Post(std::string(k_post_path) + "?", post_form(name, 1000, 1, grp));
          // Only "done" is a promise. A post cut off by the signal has no result, and whether it
          // was stored is left open.
          if (r && r->body == "done") {
            std::lock_guard l(m);
            acked.emplace_back(grp, name);
          }
        }
      });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // Sent while the posters are still busy, hence before `stop` is set; otherwise the load could
    // have ended by the time the signal arrives.
    p.kill_now(sig);
    stop = true;
    // After the joins `acked` no longer changes, so it is read below without the lock.
    for (auto& t : posters) t.join();
  }
  testing::ScoresProgram again(db, k_secret, port);
  ASSERT_TRUE(again.ok()) << again.why_not();
  std::set<std::string> found;
  httplib::Client c("127.0.0.1", port);
  for (int g = 0; g < k_groups; ++g) {
    auto r = c.Post(k_table_path, httplib::Params{{"limit", "100"}, {"grp", std::to_string(g)}});
    ASSERT_TRUE(r);
    std::string body = r->body;
    // Takes the text up to the first tab of each row. In "T0N0\t1000\t1\n" the newline is at 11,
    // so `at` becomes 12, the size, and the loop ends. "Empty" has no newline: npos + 1 would wrap
    // to 0 and loop forever, so it is excluded.
    for (std::size_t at = 0; body != "Empty" && at < body.size(); at = body.find('\n', at) + 1) found.insert(body.substr(at, body.find('\t', at) - at));
  }
  int missing = 0;
  // Names combine thread and post number and are unique across groups, so a lookup by name is
  // enough.
  for (const auto& [g, name] : acked) missing += found.count(name) == 0 ? 1 : 0;
  // Only the address's scheme is printed, such as "sqlite", not the rest of it.
  std::printf("durability (%s, %s): %d posts sent, %zu answered \"done\", %zu found after restart, %d missing\n",
              db.substr(0, db.find(':')).c_str(), sig == SIGKILL ? "SIGKILL" : "SIGTERM", sent.load(), acked.size(), found.size(), missing);
  // Without a fair number of acknowledged posts, having none missing would prove little.
  EXPECT_GT(acked.size(), 50u);
  EXPECT_EQ(missing, 0);
}

TEST(Durability, EveryPostAnsweredDoneOutlivesSigkillOnSqlite) {
  engine::testing::TempDir dir;
  durable_under_load("sqlite:" + (dir.path() / "kill.db").string(), SIGKILL);
}

// Unlike SIGKILL, SIGTERM can be handled, so this covers a program that may still be finishing
// work as it ends.
TEST(Durability, EveryPostAnsweredDoneOutlivesSigtermOnSqlite) {
  engine::testing::TempDir dir;
  durable_under_load("sqlite:" + (dir.path() / "term.db").string(), SIGTERM);
}

// The signal ends the score program only; the database server keeps running.
TEST(Durability, EveryPostAnsweredDoneOutlivesSigkillOnPostgres) {
  if (!testing::PgServer::shared().ok()) GTEST_SKIP() << "no PostgreSQL test server: " << testing::PgServer::shared().why_not();
  durable_under_load(testing::PgServer::shared().fresh_database(), SIGKILL);
}

}  // namespace
}  // namespace scores

namespace scores {
namespace {

// The leaderboard in a real browser: headless Chromium loads a group's page from a running service
// and the rows it shows are the table's, in order.
TEST(LeaderboardPage, ChromiumShowsTheGroupsTable) {
  std::string chromium;
  // There is no break, so the last browser found in the list is the one used.
  for (const char* c : {"/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/google-chrome"})
    if (access(c, X_OK) == 0) chromium = c;
  if (chromium.empty()) GTEST_SKIP() << "no Chromium here (scripts/setup installs chromium)";
  Running s(Backend::Sqlite, 0);
  s.post("ANN", 5000, 3, 12);
  s.post("B<o>B", 4000, 11, 12);
  engine::testing::TempDir profile;
  std::string shot = (profile.path() / "group.png").string();
  // A profile folder of its own keeps the run apart from any browser already in use. Chromium
  // refuses to start as root with its sandbox on, so that case turns it off.
  std::string flags = " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
                      " --disable-component-update --disable-sync --user-data-dir=" + (profile.path() / "p").string() +
                      (geteuid() == 0 ? " --no-sandbox" : "");
  std::string url = s.url() + "/group/12";
  std::string dom;
  {
    // Prints the document as the browser holds it after loading, so what is searched is the parsed
    // page and not the service's bytes.
    FILE* p = popen((chromium + flags + " --dump-dom " + url + " 2>/dev/null").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) dom.append(buf, n);
    pclose(p);
  }
  // The second name must have stayed text: unescaped, its "<o>" would have become an element and
  // this search would find nothing.
  auto ann = dom.find("<td>ANN</td>"), bob = dom.find("<td>B&lt;o&gt;B</td>");
  ASSERT_NE(ann, std::string::npos) << dom.substr(0, 2000);
  ASSERT_NE(bob, std::string::npos);
  EXPECT_LT(ann, bob);
  // A second run on the same profile, possible because pclose() has waited for the first. The
  // window is narrow and tall, like a phone's.
  std::string cmd = chromium + flags + " --window-size=412,915 --screenshot=" + shot + " " + url + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // The picture's content is not compared; the size only shows that a file of some substance was
  // written.
  EXPECT_GT(std::filesystem::file_size(shot), 5000u);
}

}  // namespace
}  // namespace scores

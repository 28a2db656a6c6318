#include "game/scores/score_client.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>

#include "engine/core/world.h"
#include "engine/crypto/crypto.h"
#include "tests/support/harness.h"
#include "tests/support/local_http.h"

namespace {

constexpr const char* k_secret = "24680";

// The defaults equal what the client writes into free rows, so a cleared row and an untouched one
// look alike; tests that must tell them apart fill the table with other values first.
struct Entry {
  std::string name = "- Empty -";
  int score = 0;
  int rank = 0;
};

// The smallest high-score screen: the cached global table, the panel, and counts of saves and
// redraws.
class Screen final : public engine::Behaviour, public ScoreBoard {
 public:
  std::array<Entry, 100> GScores{};
  // Starts raised, so a test that finds it false knows the client took it down.
  bool panel = true;
  int saves = 0, redraws = 0;
  // Null until open_screen() sets it, because the client needs a reference to the finished screen.
  std::unique_ptr<ScoreClient> client;

  void ShowPleaseWait(bool visible) override { panel = visible; }
  // at() throws past row 99, so a client that stored all of a 150-row reply would not go
  // unnoticed.
  void SetGlobalEntry(int k, const std::string& name, int score, int rank) override { GScores.at(k) = {name, score, rank}; }
  void SaveLocalScores() override { ++saves; }
  void UpdateScores() override { ++redraws; }
  // Called by the client after an accepted post; the download runs as a new routine of this screen
  // and ends if the screen is destroyed.
  void GetScoreFromServer() override { start_routine(client->GetScoreFromServer()); }
};

struct ScoreClientTest : ::testing::Test {
  engine::testing::LocalHttp service;
  // Guards the two lists below, since the server's handlers run on other threads than the test.
  std::mutex m;
  std::vector<std::string> posts;   // bodies of score posts
  std::vector<std::string> tables;  // bodies of table requests
  // The route handlers look these two functions up at each request, so a test can replace them
  // after the service has started.
  std::function<void(httplib::Response&)> on_post = [](httplib::Response& rs) { rs.set_content("done", "text/plain"); };
  std::function<void(httplib::Response&)> on_table = [](httplib::Response& rs) { rs.set_content("Empty", "text/plain"); };
  std::unique_ptr<engine::testing::Harness> h;
  Screen* screen = nullptr;

  void SetUp() override {
    // The path is spelled out here, so a change to the client's post path makes the post tests
    // fail.
    service.server().Post("/game_images/brinewake/PHPGroups/postScoreGroups.php",
                          [this](const httplib::Request& rq, httplib::Response& rs) {
                            { std::lock_guard l(m); posts.push_back(rq.body); }
                            // Called after the lock is released: a reply that hangs must not keep
                            // other requests from being recorded.
                            on_post(rs);
                          });
    service.server().Post(ScoreClient::k_table_path, [this](const httplib::Request& rq, httplib::Response& rs) {
      { std::lock_guard l(m); tables.push_back(rq.body); }
      on_table(rs);
    });
    service.start();
    h = std::make_unique<engine::testing::Harness>();
    open_screen(service.url());
  }
  void TearDown() override {
    // The world goes first, and with it the client and its requests, while the service is still
    // up.
    h.reset();
    service.stop();
  }

  // Each call adds a new object and points `screen` at it, so its counts start at zero; earlier
  // screens stay in the world.
  void open_screen(const std::string& base, engine::net::RequestDesc limits = ScoreClient::k_limits) {
    screen = &h->world().create_object("HighScores").add<Screen>();
    screen->client = std::make_unique<ScoreClient>(*screen, ScoreSettings{.base_url = base, .secret = k_secret});
    screen->client->grp = 7;
    screen->client->limits = limits;
  }
  // Steps frames until the client has nothing in flight (or a wall-clock limit passes).
  void settle(double seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Gives a routine that was just started a frame before busy() is first read.
    h->step();
    // Running out of time is not reported here; the caller's own checks then fail.
    while (screen->client->busy() > 0 && std::chrono::steady_clock::now() < until) {
      h->step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    h->step();
  }
  // The new reply stays in place for later downloads of the same test.
  void download(std::string body) {
    on_table = [body](httplib::Response& rs) { rs.set_content(body, "text/plain"); };
    screen->start_routine(screen->client->GetScoreFromServer());
    settle();
  }
  // rows(2) gives "P0\t100000\t0\nP1\t99999\t1\n": scores fall by one per row and ranks run from 0
  // to 11. Without the final newline the last field ends the text.
  std::string rows(int n, bool final_newline = true) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "P" + std::to_string(i) + "\t" + std::to_string(100000 - i) + "\t" + std::to_string(i % 12) + "\n";
    if (!final_newline && !s.empty()) s.pop_back();
    return s;
  }
};

TEST(Md5Sum, UppercaseHexOfTheAsciiBytes) {
  EXPECT_EQ(Md5Sum(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(Md5Sum("abc"), "900150983CD24FB0D6963F7D28E17F72");
  // The replacement is per character, not per byte: five bytes of UTF-8 hash like the three
  // characters "?t?".
  EXPECT_EQ(Md5Sum("\xc3\xa9t\xc3\xa9"), Md5Sum("?t?"));  // a character outside ASCII counts as '?'
}

TEST_F(ScoreClientTest, TwoRowsFillTheTopAndTheRestIsFree) {
  download("Ann\t5000\t3\nBob\t4000\t2\n");
  EXPECT_EQ(screen->GScores[0].name, "Ann");
  EXPECT_EQ(screen->GScores[0].score, 5000);
  EXPECT_EQ(screen->GScores[0].rank, 3);
  EXPECT_EQ(screen->GScores[1].name, "Bob");
  EXPECT_EQ(screen->GScores[1].score, 4000);
  EXPECT_EQ(screen->GScores[1].rank, 2);
  for (int k = 2; k < 100; ++k) EXPECT_EQ(screen->GScores[k].name, "- Empty -");
  EXPECT_FALSE(screen->panel);
  EXPECT_EQ(screen->saves, 1);
  EXPECT_EQ(screen->redraws, 1);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0], "limit=100&grp=7");
  EXPECT_EQ(screen->client->ServerScoreString, "Ann\t5000\t3\nBob\t4000\t2\n");
}

// Tabs and newlines both separate fields, and a final newline adds an empty one. The counts here
// fit n = (fields - 1) / 3: rows(3) has 10 fields and gives 3, while the same rows without the
// last newline have 9 and give 2.
TEST_F(ScoreClientTest, RowCountsFollowTheFieldCount) {
  struct Case {
    std::string body;
    int stored;
  };
  const Case cases[] = {
      {rows(150), 100},
      {rows(3, false), 2},  // 9 fields: n = 2
      {rows(1, false), 1},  // 3 fields: n = 0, but row 0 is always stored
      {"\t10\t1\n", 1},     // an empty name
  };
  for (const Case& c : cases) {
    // Old values in all rows show that the rows past the stored ones are cleared, not merely left
    // alone.
    screen->GScores.fill(Entry{"old", 1, 1});
    download(c.body);
    for (int k = 0; k < 100; ++k) {
      if (k < c.stored) {
        EXPECT_NE(screen->GScores[k].name, "- Empty -") << "row " << k << " of " << c.stored;
      } else {
        EXPECT_EQ(screen->GScores[k].name, "- Empty -") << "row " << k << " of " << c.stored;
        EXPECT_EQ(screen->GScores[k].score, 0);
      }
    }
  }
  // Still the table of the last case, whose empty name is stored as "Unknown"; a case added after
  // it would break these two checks.
  EXPECT_EQ(screen->GScores[0].name, "Unknown");
  EXPECT_EQ(screen->GScores[0].score, 10);
}

// A name that is not UTF-8 could be neither drawn nor saved (the settings refuse it, leaving the
// row's old name beside its new score): its ASCII is kept and the rest reads '?'. Others stay.
TEST_F(ScoreClientTest, ANameThatIsNotUtf8IsStoredWithQuestionMarks) {
  // The literal is split before B because a hex escape takes in every hex digit that follows, and
  // B is one. The first name is valid UTF-8 and stays; in the second, each bad byte becomes one
  // '?'.
  download("Zo\xc3\xab\t300\t2\nA\xff\xfe" "B\t200\t1\n\x80\t100\t1\n");
  EXPECT_EQ(screen->GScores[0].name, "Zo\xc3\xab");
  EXPECT_EQ(screen->GScores[1].name, "A??B");
  EXPECT_EQ(screen->GScores[1].score, 200);
  EXPECT_EQ(screen->GScores[2].name, "?");
  EXPECT_EQ(screen->saves, 1);
}

TEST_F(ScoreClientTest, AMalformedRowChangesNothing) {
  // The second body has a good row 0 before the bad row 1, and row 0 must still read "old":
  // nothing is stored until the whole reply has been checked.
  for (std::string body : {"<html>garbage</html>", "Ann\t5000\t3\nBob\tlots\t2\n", "Ann\t5000\t3x\n"}) {
    screen->GScores.fill(Entry{"old", 1, 1});
    // The screen is shared by the three bodies, so the counts are compared with their values
    // before each download.
    int saves = screen->saves, redraws = screen->redraws;
    download(body);
    EXPECT_TRUE(h->logged("The global high-score table was not stored: row ")) << body;
    EXPECT_EQ(screen->GScores[0].name, "old") << body;
    EXPECT_EQ(screen->saves, saves);
    EXPECT_EQ(screen->redraws, redraws);
  }
  EXPECT_TRUE(h->logged("row 0 is malformed (fewer than three fields)"));
  EXPECT_TRUE(h->logged("row 1 is malformed (the score is not a decimal integer)"));
  EXPECT_TRUE(h->logged("row 0 is malformed (the rank is not a decimal integer)"));
}

TEST_F(ScoreClientTest, AnEmptyTableIsLoggedAndLeavesTheCacheAlone) {
  screen->GScores[0] = {"Kept", 9, 1};
  download("Empty");
  EXPECT_TRUE(h->logged("Table Was Empty"));
  EXPECT_EQ(screen->GScores[0].name, "Kept");
  EXPECT_FALSE(screen->panel);
  // Unlike a failed download, an "Empty" reply closes the panel without a save or a redraw.
  EXPECT_EQ(screen->saves, 0);
  EXPECT_EQ(screen->redraws, 0);
}

TEST_F(ScoreClientTest, APostIsSignedInFieldOrderAndDoneStartsADownload) {
  on_table = [](httplib::Response& rs) { rs.set_content("ANN\t5000\t3\n", "text/plain"); };
  screen->start_routine(screen->client->PostScoreToServer("", 5000, 3, 7));
  settle();
  ASSERT_EQ(posts.size(), 1u);
  // An empty name: the hashed text starts with the score's digits.
  std::string hash = engine::crypto::md5_hex(std::string("500037") + k_secret);
  // The hash covers name, score, rank and group run together, then the secret: "" + "5000" + "3" +
  // "7" gives "500037". The empty name is still sent as a field.
  EXPECT_EQ(posts[0], "name=&score=5000&rank=3&grp=7&hash=" + hash);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(screen->GScores[0].name, "ANN");
  EXPECT_FALSE(h->logged(hash));
  EXPECT_FALSE(h->logged(k_secret));
}

TEST_F(ScoreClientTest, APostNotAnsweredDoneIsLoggedAndStartsNoDownload) {
  on_post = [](httplib::Response& rs) { rs.set_content("bad hash", "text/plain"); };
  // Lowered first, so that finding it raised at the end proves the client raised it for the post.
  screen->panel = false;
  screen->start_routine(screen->client->PostScoreToServer("ANN", 5000, 3, 7));
  settle();
  EXPECT_TRUE(h->logged("There was an error posting the high score: bad hash "));
  EXPECT_TRUE(tables.empty());
  EXPECT_TRUE(screen->panel);  // the panel stays
}

TEST_F(ScoreClientTest, EveryFailedDownloadHasItsLineAndKeepsTheCache) {
  // The client appends its fixed path to the base address, so a prefix such as /hang in the base
  // picks the behaviour of the server.
  service.server().Post("/hang/game_images/brinewake/PHPGroups/getHighscoreGroups.php",
                        [this](const httplib::Request&, httplib::Response& rs) {
                          // Far longer than the 0.5 seconds the client is given below, so the time
                          // limit decides.
                          service.hang(30);
                          rs.set_content("late", "text/plain");
                        });
  // 10 << 20 is ten times the 1 << 20 byte limit set below.
  service.server().Post("/huge/game_images/brinewake/PHPGroups/getHighscoreGroups.php",
                        [](const httplib::Request&, httplib::Response& rs) { rs.set_content(std::string(10 << 20, 'x'), "text/plain"); });
  service.server().Post("/fail/game_images/brinewake/PHPGroups/getHighscoreGroups.php",
                        [](const httplib::Request&, httplib::Response& rs) {
                          // The body is a well-formed row, so the cache stays as it was because of
                          // the status alone.
                          rs.status = 500;
                          rs.set_content("Ann\t1\t1\n", "text/plain");
                        });
  struct Case {
    std::string base;
    std::string line;
  };
  const Case cases[] = {
      {"http://127.0.0.1:" + std::to_string(engine::testing::closed_loopback_port()),
       "There was an error getting the high score: Failed to connect"},
      {service.url() + "/fail", "There was an error getting the high score: HTTP 500"},
      {service.url() + "/hang", "There was an error getting the high score: Operation timed out"},
      {service.url() + "/huge", "There was an error getting the high score: reply larger than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    // A new screen for each case keeps the expected save and redraw counts at 1.
    open_screen(c.base, {.connect_timeout_seconds = 1, .total_timeout_seconds = 0.5, .max_body_bytes = 1 << 20});
    screen->GScores[0] = {"Kept", 9, 1};
    screen->start_routine(screen->client->GetScoreFromServer());
    settle();
    EXPECT_TRUE(h->logged(c.line)) << c.line << "\n" << h->log_text();
    EXPECT_EQ(screen->GScores[0].name, "Kept");
    EXPECT_TRUE(screen->panel);
    EXPECT_EQ(screen->saves, 1);  // saved and redrawn all the same
    EXPECT_EQ(screen->redraws, 1);
  }
}

TEST_F(ScoreClientTest, LeavingTheScreenDropsTheReplyInFlight) {
  on_table = [this](httplib::Response& rs) {
    service.hang(0.3);
    rs.set_content("Late\t1\t1\n", "text/plain");
  };
  screen->start_routine(screen->client->GetScoreFromServer());
  h->step(2);
  // The two steps before this let the request get under way, so the screen is destroyed with a
  // reply pending.
  h->world().destroy(screen->object());
  h->step();
  EXPECT_EQ(engine::net::http(h->world())->in_flight(), 0u);
  // Outlasts the 0.3 second delay of the server, so a reply that was still wanted would turn up in
  // the steps that follow.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  h->step(3);
  EXPECT_FALSE(h->logged("Late"));
}

TEST_F(ScoreClientTest, TheLastDownloadToFinishLeavesItsTable) {
  // The first download answers slowly, the second at once: the first one's table is what stays.
  int calls = 0;
  on_table = [&](httplib::Response& rs) {
    if (++calls == 1) {
      service.hang(1.0);
      rs.set_content("Slow\t2\t1\n", "text/plain");
    } else {
      rs.set_content("Quick\t1\t1\n", "text/plain");
    }
  };
  screen->start_routine(screen->client->GetScoreFromServer());
  h->step(2);
  // Lets the first request reach the server before the post leads to another, so that the slow
  // answer goes to the first.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  screen->start_routine(screen->client->PostScoreToServer("ANN", 1, 1, 7));
  // Waits for both downloads, as busy() stays above zero while the slow one is pending.
  settle();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(screen->GScores[0].name, "Slow");
  EXPECT_EQ(screen->redraws, 2);
}

TEST_F(ScoreClientTest, WithNoAddressTheTableIsOffAndNothingIsSent) {
  // The flag is static and outlives a screen and a test; cleared here so that the count of one
  // below does not depend on which tests ran before.
  ScoreClient::off_logged = false;
  open_screen("");
  screen->start_routine(screen->client->GetScoreFromServer());
  screen->start_routine(screen->client->PostScoreToServer("ANN", 10, 1, 7));
  settle();
  open_screen("");  // a second visit in the same run
  screen->start_routine(screen->client->GetScoreFromServer());
  settle();
  EXPECT_EQ(h->log_count("The global high-score table is off"), 1u);
  EXPECT_TRUE(posts.empty());
  EXPECT_TRUE(tables.empty());
  // With no address the panel comes down without any reply.
  EXPECT_FALSE(screen->panel);
}

// --- settings ---

struct EnvGuard {
  std::string name;
  // A null value unsets the variable, so a setting from the machine running the tests cannot leak
  // into a case.
  explicit EnvGuard(std::string n, const char* v) : name(std::move(n)) {
    if (v != nullptr) setenv(name.c_str(), v, 1);
    else unsetenv(name.c_str());
  }
  // The variable ends unset, whatever it held before the guard.
  ~EnvGuard() { unsetenv(name.c_str()); }
};

TEST(ScoreSettings, FileThenEnvironmentAndNeverTheSecretInALine) {
  engine::testing::TempDir dir;
  engine::Log log({.console = false, .capture = true});
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // settings are read.
  auto write = [&](const std::string& text) { std::ofstream(dir.path() / "brinewake.json") << text; };
  struct Case {
    std::string file;
    const char* env_url;
    const char* env_secret;
    std::string url, secret;
    std::string warning;  // a fragment, or empty for none
  };
  // The first row shows the defaults. The environment wins over the file, and a trailing slash is
  // dropped from the address. Plain http passes for the loopback address but not for another host.
  // In the fifth row both secrets are malformed, one by a letter and one by its length, and the
  // default comes back.
  const Case cases[] = {
      {"", nullptr, nullptr, "", "40717", ""},
      {R"({"scores":{"url":"https://s.example.org/","secret":"13579"}})", nullptr, nullptr, "https://s.example.org", "13579", ""},
      {R"({"scores":{"url":"https://s.example.org"}})", "http://127.0.0.1:8080", "11111", "http://127.0.0.1:8080", "11111", ""},
      {R"({"scores":{"url":"http://s.example.org"}})", nullptr, nullptr, "", "40717", "use https"},
      {R"({"scores":{"secret":"98765x"}})", nullptr, "1234", "", "40717", "must be 5 decimal digits"},
      {R"({"scores":{"url":"https://s.example.org?x=1"}})", nullptr, nullptr, "", "40717", "query"},
      {R"({"scores":5})", nullptr, nullptr, "", "40717", "not an object"},
      {R"({"scores":{"secret":"98)", nullptr, nullptr, "", "40717", "not a JSON object"},
  };
  for (const Case& c : cases) {
    log.clear_captured();
    // An empty `file` means no file at all, so the one from the case before has to go.
    std::filesystem::remove(dir.path() / "brinewake.json");
    if (!c.file.empty()) write(c.file);
    // Both guards end with the loop body, so no case sees the variables of another.
    EnvGuard u("BRINEWAKE_SCORES_URL", c.env_url), s("BRINEWAKE_SCORES_SECRET", c.env_secret);
    ScoreSettings got = read_score_settings(dir.path(), &log);
    EXPECT_EQ(got.base_url, c.url) << c.file;
    EXPECT_EQ(got.secret, c.secret) << c.file;
    if (c.warning.empty()) EXPECT_TRUE(log.lines().empty()) << c.file;
    else EXPECT_TRUE(log.contains(c.warning)) << c.file;
    // Fragments of the rejected secrets: a warning may say what is wrong with a value but must not
    // quote it.
    for (const char* secret : {"98765", "1234"}) EXPECT_FALSE(log.contains(secret));
  }
}

}  // namespace

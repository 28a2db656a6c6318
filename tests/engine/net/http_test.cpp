/*
 * Tests form encoding, the address check and awaitable posts, first against a scripted backend and
 * then against libcurl. The routine tests put an Http system over the scripted backend into a bare
 * world, so stepping the harness moves a request on and the backend's record shows what was sent.
 * The curl tests have no world; a helper pumps Http in a loop while a loopback server answers.
 * Either way post_form starts the request, stepping or pumping carries it, and the outcome is a
 * Reply whose error text tells the failures apart.
 */
#include "engine/net/http.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>

#include "engine/core/world.h"
#include "engine/net/curl/curl_http.h"
#include "engine/net/null/scripted_http.h"
#include "tests/support/harness.h"
#include "tests/support/local_http.h"

namespace engine::net {
namespace {

TEST(FormEncoding, KeepsTheOrderAndEncodesEveryReservedByte) {
  struct Case {
    Form form;
    std::string want;
  };
  // Encoding works byte by byte, so a two-byte UTF-8 letter becomes two escapes, %C3%A9. A space
  // becomes %20, and a literal plus must become %2B because form decoders read a bare plus as a
  // space. An empty value keeps its equals sign.
  const Case cases[] = {
      {{{"name", "ANN"}, {"score", "5000"}, {"rank", "3"}}, "name=ANN&score=5000&rank=3"},
      {{{"name", ""}, {"grp", "7"}}, "name=&grp=7"},
      {{{"name", "A B&C=D+E%"}}, "name=A%20B%26C%3DD%2BE%25"},
      {{{"name", "'; DROP TABLE--"}}, "name=%27%3B%20DROP%20TABLE--"},
      {{{"name", "\xc3\xa9t\xc3\xa9"}}, "name=%C3%A9t%C3%A9"},
      {{{"a.b_c~d", "-"}}, "a.b_c~d=-"},
  };
  for (const Case& c : cases) EXPECT_EQ(encode_form(c.form), c.want);
}

TEST(AddressCheck, PlainHttpOnlyToLoopback) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://scores.example.org/game_images/x.php", true},
      {"https://scores.example.org:8443", true},
      {"http://127.0.0.1:8080/x", true},
      {"http://127.5.6.7/x", true},
      {"http://localhost:9000", true},
      {"HTTP://LOCALHOST/x", true},
      {"http://[::1]:8080/x", true},
      {"http://scores.example.org/x", false},
      {"http://127.0.0.1.example.org/x", false},
      {"http://128.0.0.1/x", false},
      {"http://localhost@evil.example.org/x", false},
      {"ftp://127.0.0.1/x", false},
      {"file:///etc/passwd", false},
      {"https://", false},
      {"127.0.0.1:8080", false},
      {"http://127.0.0.1:80a/x", false},
  };
  // check_url returns the reason for a refusal, so an empty string means the address is allowed.
  for (const Case& c : cases) EXPECT_EQ(check_url(c.url).empty(), c.allowed) << c.url;
}

// A behaviour whose routine posts once and keeps what came back.
class Poster final : public Behaviour {
 public:
  std::string url;
  bool resumed = false;
  Reply got;
  void start() override { start_routine(run()); }
  Routine run() {
    // g++ 12 cannot keep a braced list alive across a co_await: the form is built first.
    Form form{{"limit", "100"}, {"grp", "7"}};
    // The routine is suspended here until the reply is in, and then writes to members of this
    // object. That is why destroying the owner has to cancel the request as well.
    got = co_await http(world())->post_form(url, form);
    resumed = true;
  }
};

struct ScriptedWorld {
  static testing::HarnessDesc bare() {
    testing::HarnessDesc d;
    d.install_systems = false;
    return d;
  }
  testing::Harness h{bare()};
  // Points into the backend that Http owns once the constructor has moved it there, so it is taken
  // before the move and is valid only while the world keeps that system.
  ScriptedHttp* script = nullptr;
  ScriptedWorld() {
    auto backend = std::make_unique<ScriptedHttp>();
    script = backend.get();
    h.world().add_system(std::make_unique<Http>(std::move(backend)));
  }
  Poster& poster(const std::string& url) {
    auto& p = h.world().create_object("poster").add<Poster>();
    p.url = url;
    return p;
  }
};

TEST(HttpRoutine, AwaitsTheReplyAcrossFramesWithoutBlockingThem) {
  ScriptedWorld w;
  // The last argument delays the reply: three steps are too few for it to arrive, and eight in all
  // are enough.
  w.script->answer("getHighscore", "Ann\t5000\t3\n", 200, 5);
  Poster& p = w.poster("https://scores.example.org/getHighscore");
  w.h.step(3);
  EXPECT_FALSE(p.resumed);
  ASSERT_EQ(w.script->sent().size(), 1u);
  EXPECT_EQ(w.script->sent()[0].request.body, "limit=100&grp=7");
  EXPECT_EQ(w.script->sent()[0].request.content_type, "application/x-www-form-urlencoded");
  w.h.step(5);
  ASSERT_TRUE(p.resumed);
  EXPECT_EQ(p.got.status, 200);
  EXPECT_EQ(p.got.body, "Ann\t5000\t3\n");
  EXPECT_TRUE(p.got.ok());
  EXPECT_EQ(http(w.h.world())->in_flight(), 0u);
}

TEST(HttpRoutine, DestroyingTheOwnerCancelsTheRequestAndDropsItsReply) {
  ScriptedWorld w;
  w.script->answer("x", "late", 200, 10);
  Poster& p = w.poster("https://scores.example.org/x");
  // Two steps start the routine and open the request, well short of the delay of 10. The 20 steps
  // after the destruction run past that delay, so a reply that was still delivered would have had
  // its chance.
  w.h.step(2);
  ASSERT_EQ(w.script->open(), 1);
  // The poster goes with its object, so p must not be read from here on; the checks use the
  // backend's own record instead.
  w.h.world().destroy(p.object());
  w.h.step(20);
  EXPECT_EQ(w.script->open(), 0);
  EXPECT_TRUE(w.script->sent()[0].cancelled);
  EXPECT_EQ(http(w.h.world())->in_flight(), 0u);
}

TEST(HttpRoutine, ARefusedAddressFinishesAtOnceWithItsReason) {
  ScriptedWorld w;
  Poster& p = w.poster("http://scores.example.org/x");
  // One step is enough because the refusal comes before the backend is involved, as the empty sent
  // list confirms.
  w.h.step(1);
  ASSERT_TRUE(p.resumed);
  EXPECT_NE(p.got.error.find("use https"), std::string::npos) << p.got.error;
  EXPECT_TRUE(w.script->sent().empty());
}

TEST(HttpRoutine, TheWorldGoingFirstLeavesTheRoutineNothingToFollow) {
  auto w = std::make_unique<ScriptedWorld>();
  // A hanging answer keeps the routine suspended, so the world is torn down with a request still
  // open.
  w->script->answer(ScriptedHttp::Answer{.url_contains = "x", .hang = true});
  w->poster("https://scores.example.org/x");
  w->h.step(2);
  w.reset();  // systems and objects go in the world's own order; nothing may dangle
  SUCCEED();
}

// --- libcurl against a real server on a loopback port ---

Reply post_and_wait(Http& http, const std::string& url, const Form& form, const RequestDesc& limits = {},
                    double wall_limit_seconds = 10) {
  PendingReply pending = http.post_form(url, form, limits);
  // A deadline on the wall clock turns a reply that never comes into a failed test instead of an
  // endless loop.
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wall_limit_seconds);
  while (!pending.done() && std::chrono::steady_clock::now() < until) {
    http.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // With the reply in, await_resume can be called as a plain function to take the result, without
  // a coroutine.
  return pending.done() ? pending.await_resume() : Reply{.error = "test gave up"};
}

// Members are destroyed in reverse order, so the client and its open transfers go before the
// server they talk to.
struct CurlFixture : ::testing::Test {
  testing::LocalHttp server;
  std::unique_ptr<Http> http;
  // The /echo handler fills these before it answers, so read them after the reply has arrived.
  std::string seen_body, seen_type;
  void SetUp() override {
    std::string error;
    auto backend = make_curl_http(&error);
    ASSERT_TRUE(backend) << error;
    http = std::make_unique<Http>(std::move(backend));
    server.server().Post("/echo", [this](const httplib::Request& rq, httplib::Response& rs) {
      seen_body = rq.body;
      seen_type = rq.get_header_value("Content-Type");
      rs.set_content("done", "text/plain");
    });
    server.server().Post("/fail", [](const httplib::Request&, httplib::Response& rs) {
      rs.status = 500;
      rs.set_content("database down", "text/plain");
    });
    server.server().Post("/hang", [this](const httplib::Request&, httplib::Response& rs) {
      server.hang(30);
      rs.set_content("too late", "text/plain");
    });
    server.server().Post("/big", [](const httplib::Request&, httplib::Response& rs) {
      rs.set_content(std::string(3 << 20, 'x'), "text/plain");
    });
    // The routes are registered before the server starts, so the first request finds them in
    // place.
    server.start();
  }
};

TEST_F(CurlFixture, PostsTheFormAndReportsStatusAndBody) {
  Reply r = post_and_wait(*http, server.url() + "/echo", {{"name", "A B"}, {"score", "12"}});
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "done");
  EXPECT_EQ(seen_body, "name=A%20B&score=12");
  EXPECT_EQ(seen_type, "application/x-www-form-urlencoded");
}

TEST_F(CurlFixture, EachFailureHasItsOwnErrorText) {
  // An HTTP error still carries its status and body; a failure below HTTP, like the refused
  // connection next, leaves the status at 0.
  Reply fail = post_and_wait(*http, server.url() + "/fail", {});
  EXPECT_EQ(fail.status, 500);
  EXPECT_EQ(fail.error, "HTTP 500");
  EXPECT_EQ(fail.body, "database down");

  Reply refused = post_and_wait(*http, "http://127.0.0.1:" + std::to_string(testing::closed_loopback_port()) + "/x", {});
  EXPECT_EQ(refused.status, 0);
  // The missing first letter lets the match accept both "Connect" and "connect".
  EXPECT_NE(refused.error.find("onnect"), std::string::npos) << refused.error;

  // The 0.3 second limit must fire long before the helper's own 10 seconds; if it did not, the
  // error would read "test gave up" and the check would fail.
  Reply hung = post_and_wait(*http, server.url() + "/hang", {}, {.total_timeout_seconds = 0.3});
  EXPECT_NE(hung.error.find("timed out"), std::string::npos) << hung.error;
  EXPECT_TRUE(hung.body.empty());

  // The server sends 3 MiB against a cap of 1 MiB, 1048576 bytes. The part received before the cap
  // is dropped, not handed over as a shortened body.
  Reply big = post_and_wait(*http, server.url() + "/big", {}, {.max_body_bytes = 1 << 20});
  EXPECT_EQ(big.error, "reply larger than 1048576 bytes");
  EXPECT_TRUE(big.body.empty());
}

TEST_F(CurlFixture, ACancelledTransferIsNeverReported) {
  PendingReply pending = http->post_form(server.url() + "/hang", {});
  // Some 40 ms of pumping gets the transfer under way, so the cancel hits a running request and
  // not one that has yet to start.
  for (int i = 0; i < 20; ++i) {
    http->pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  pending.cancel();
  EXPECT_EQ(http->in_flight(), 0u);
  EXPECT_EQ(pending.reply().error, "cancelled");
  // The next request still works on the same multi handle.
  EXPECT_EQ(post_and_wait(*http, server.url() + "/echo", {}).body, "done");
}

TEST(CurlHttp, CertificatesAreVerified) {
  // A TLS server with a certificate nobody signed: the handshake must fail, never fall back.
  testing::TempDir dir;
  std::string cert = (dir.path() / "cert.pem").string(), key = (dir.path() / "key.pem").string();
  std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                     " -out " + cert + " >/dev/null 2>&1";
  // A machine without a working openssl command skips the test, since that says nothing about the
  // client.
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "the openssl command cannot make a test certificate";
  httplib::SSLServer tls(cert.c_str(), key.c_str());
  tls.Post("/x", [](const httplib::Request&, httplib::Response& rs) { rs.set_content("done", "text/plain"); });
  // The port is bound before the thread starts, so its number is known here.
  int port = tls.bind_to_any_port("127.0.0.1");
  std::thread t([&] { tls.listen_after_bind(); });
  Http http(make_curl_http());
  Reply r = post_and_wait(http, "https://127.0.0.1:" + std::to_string(port) + "/x", {});
  // listen_after_bind returns once the server is stopped, so stop has to come before join, and a
  // thread left unjoined would end the process when it goes out of scope.
  tls.stop();
  t.join();
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace engine::net

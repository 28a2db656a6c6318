// `brinewake --scores-url URL` points a run at a high-score service: the high-score screen of the
// real program asks that service for its group's table.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "tests/support/harness.h"
#include "tests/support/local_http.h"

namespace {

// Each test launches the built game through the shell, gathers stdout and stderr into one string
// and judges the run by that text, or by the request a local server inside the test process
// received. The child's exit status is dropped and a failed popen gives an empty string, so a run
// that goes wrong shows only in the later expectations.
std::string run(const std::string& args) {
  std::string cmd = std::string(BRINEWAKE_APP_PATH) + " " + args + " 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  pclose(p);
  return out;
}

TEST(ScoresUrlOption, TheHighScoreScreenAsksTheGivenService) {
  engine::testing::LocalHttp service;
  std::mutex m;
  std::string asked;
  service.server().Post("/game_images/brinewake/PHPGroups/getHighscoreGroups.php",
                        [&](const httplib::Request& rq, httplib::Response& rs) {
                          // The server answers on a thread of its own, so the handler and the test
                          // body both take m before touching asked.
                          std::lock_guard l(m);
                          asked = rq.body;
                          rs.set_content("Empty", "text/plain");
                        });
  service.start();
  engine::testing::TempDir dir;
  std::string out = run("--headless --scene HighScores --frames 3000 --data-dir '" + dir.path().string() +
                        "' --scores-url " + service.url());
  std::lock_guard l(m);
  // Searching backwards from position 0 can match only at the very start, making this a prefix
  // check. With no request, asked stays empty and the result is npos.
  EXPECT_EQ(asked.rfind("limit=100&grp=", 0), 0u) << out;
}

TEST(ScoresUrlOption, APlainHttpAddressOffLoopbackIsRefusedByName) {
  engine::testing::TempDir dir;
  std::string out = run("--headless --scene HighScores --frames 30 --data-dir '" + dir.path().string() +
                        "' --scores-url http://scores.example.org");
  EXPECT_NE(out.find("--scores-url or BRINEWAKE_SCORES_URL: plain http is only used for loopback addresses; use https"), std::string::npos) << out;
  EXPECT_NE(out.find("The global high-score table is off"), std::string::npos) << out;
}

}  // namespace

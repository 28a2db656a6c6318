// The high-score screen through a real SDL window: a finger and the left mouse button reach the 3D
// keys by the same road as a player's, and so do the keys of a physical keyboard; the entry goes
// to a real brinewake-scores program by the game's own HTTP client and its table comes back onto
// the board.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "engine/crypto/crypto.h"
#include "engine/ui/ui_system.h"
#include "game/battle/gen.h"
#include "game/scores/high_scores.h"
#include "game/scores/names.h"
#include "game/scores/score_client.h"
#include "game/shell/secured_store.h"
#include "game/shell/store_settings.h"
#include "tests/server/scores_program.h"
#include "tests/support/harness.h"
#include "tests/support/offscreen.h"

namespace {

using engine::SdlPlatform;
using engine::testing::Offscreen;

// The high-score screen opened in the window with a game of `score` to file.
struct Screen {
  Offscreen o;
  HighScores* hs = nullptr;

  // False (and the test skips) when there is no window to be had. `group` < 0: the screen draws one.
  bool open(int score, int group = -1, int rank = 0) {
    if (!o.unavailable().empty()) return false;
    Gen::Reset();
    Vaultrix::Forget();
    Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
    Vaultrix::SetInt("CurrentScore", score);
    Vaultrix::SetInt("Rank", rank);
    if (group >= 0) Vaultrix::SetInt("HSGroup", group);
    Vaultrix::Save();
    o.world().load_scene(scores::names::HighScores);
    o.step(70);  // the keyboard moves in
    hs = o.world().find(scores::names::HighScores)->get<HighScores>();
    return true;
  }
  ~Screen() { Vaultrix::Forget(); }

  // Window points, y down, of a key's top as the camera shows it.
  glm::vec2 at(std::string_view key) {
    glm::vec3 top = o.world().find(key)->transform().transform_point({0, 0.045f, 0});
    glm::vec3 s = hs->Camera3d->world_to_screen(top);
    return {s.x, static_cast<float>(o.world().screen().height) - s.y};
  }
  void tap(std::string_view key, std::int64_t finger) {
    glm::vec2 p = at(key);
    const float w = static_cast<float>(o.world().screen().width), h = static_cast<float>(o.world().screen().height);
    o.platform().push_finger(SdlPlatform::FingerEvent::Down, finger, p.x / w, p.y / h);
    o.platform().push_finger(SdlPlatform::FingerEvent::Up, finger, p.x / w, p.y / h);  // a quick tap
    o.step(2);
  }
  void click(std::string_view key) {
    glm::vec2 p = at(key);
    o.platform().push_mouse_button(true, static_cast<int>(p.x), static_cast<int>(p.y));
    o.step();
    o.platform().push_mouse_button(false, static_cast<int>(p.x), static_cast<int>(p.y));
    o.step();
  }
  void press(engine::Key k) {
    o.platform().push_key(true, k);
    o.step();
    o.platform().push_key(false, k);
    o.step();
  }
  // Runs frames until `done` holds or `seconds` of real time pass; replies come in real time.
  bool frames_until(const std::function<bool()>& done, double seconds = 30) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      o.step();
    }
    return true;
  }
  std::string row_name(int k) const { return hs->RowItemsItem.at(static_cast<std::size_t>(k))->NameLabel->text(); }
};

TEST(NameKeyboardWindow, AFingerTheMouseAndTheKeyboardAllType) {
  Screen s;
  if (!s.open(777)) GTEST_SKIP() << "no offscreen window: " << s.o.unavailable();
  ASSERT_EQ(s.hs->state, HighScores::State::SHOWINGKEYBOARD);
  s.tap("Key s", 41);
  s.click("Key u");
  s.press(engine::Key::B);
  EXPECT_EQ(s.hs->KBPlayerName->text(), "SUB");

  s.o.platform().push_key(true, engine::Key::Enter);
  s.o.step(2);
  EXPECT_EQ(HighScores::LScores[0].UserName, "SUB");
  EXPECT_EQ(HighScores::LScores[0].Score, 777);
}

// The whole road of a filed game: typed in the window, posted signed to the service, and the
// group's table read back onto the board. KIM is posted by another player while the name is being
// typed, so only a table downloaded after the post has all three rows.
TEST(HighScoreWindow, ATypedEntryReachesTheServiceAndItsTableComesBackOnTheBoard) {
  constexpr const char* k_secret = "24680";
  constexpr int k_group = 42;
  engine::testing::TempDir store;
  scores::testing::ScoresProgram service("sqlite:" + (store.path() / "scores.db").string(), k_secret);
  ASSERT_TRUE(service.ok()) << service.why_not();
  auto post = [&](const std::string& name, int score, int rank) {
    httplib::Client c("127.0.0.1", service.port());
    std::string hash = engine::crypto::md5_hex(name + std::to_string(score) + std::to_string(rank) +
                                               std::to_string(k_group) + k_secret);
    auto r = c.Post(std::string(ScoreClient::k_post_path),
                    httplib::Params{{"name", name}, {"score", std::to_string(score)}, {"rank", std::to_string(rank)},
                                    {"grp", std::to_string(k_group)}, {"hash", hash}});
    return r ? r->body : std::string("(no answer)");
  };
  ASSERT_EQ(post("ZED", 900000, 9), "done");
  ASSERT_EQ(post("AMY", 300, 1), "done");

  Screen s;
  if (!s.o.unavailable().empty()) GTEST_SKIP() << "no offscreen window: " << s.o.unavailable();
  // The game finds the service in its configuration file, as an operator would point it there.
  std::ofstream(s.o.harness().data_dir() / k_store_config_file)
      << R"({ "scores": { "url": ")" << service.url() << R"(", "secret": ")" << k_secret << R"(" } })";
  ASSERT_TRUE(s.open(777, k_group, 4));
  ASSERT_EQ(s.hs->grp, k_group);
  // The table asked for on arrival comes in while the keyboard is up.
  ASSERT_TRUE(s.frames_until([&] { return HighScores::GScores[0].UserName == "ZED"; }));
  EXPECT_EQ(HighScores::GScores[1].UserName, "AMY");
  EXPECT_FALSE(s.hs->PleaseWaitPanel->active_self());
  ASSERT_EQ(s.hs->state, HighScores::State::SHOWINGKEYBOARD);

  ASSERT_EQ(post("KIM", 500, 2), "done");
  s.tap("Key s", 7);
  s.click("Key e");
  s.press(engine::Key::A);
  EXPECT_EQ(s.hs->KBPlayerName->text(), "SEA");
  s.tap(k_key_done, 8);
  EXPECT_TRUE(s.hs->filed);

  // The board flies in and the rows show the service's table: ZED, SEA, KIM, AMY.
  ASSERT_TRUE(s.frames_until([&] { return HighScores::GScores[2].UserName == "KIM"; }))
      << "the table was not read back after the post: " << s.o.harness().log_text();
  ASSERT_TRUE(s.frames_until([&] {
    const auto& t = *s.hs->TweenFramePos;
    return t.forward() && t.factor() >= 1 && !t.playing();
  }));
  EXPECT_FALSE(s.hs->PleaseWaitPanel->active_self());
  EXPECT_EQ(s.hs->TableTitle->text(), "GLOBAL TOP 100 - GROUP 42");
  const char* expected[] = {"ZED", "SEA", "KIM", "AMY", HighScores::k_empty_name};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(s.row_name(k), expected[k]) << "row " << k;
  EXPECT_EQ(s.hs->RowItemsItem[1]->ScoreLabel->text(), "00000777");
  // The typed row is lit, and the board has come to rest inside the window.
  EXPECT_EQ(s.hs->Ghighlightidx, 1);
  const engine::Screen& screen = s.o.world().screen();
  glm::vec3 row = s.o.world().system<engine::ui::UiSystem>()->touch_camera().world_to_screen(
      s.hs->RowItems[1]->transform().position(), {static_cast<float>(screen.width), static_cast<float>(screen.height)});
  EXPECT_GT(row.x, 0);
  EXPECT_LT(row.x, static_cast<float>(screen.width));
  EXPECT_GT(row.y, 0);
  EXPECT_LT(row.y, static_cast<float>(screen.height));

  // The service keeps what the game posted, signed with the configured secret.
  httplib::Client c("127.0.0.1", service.port());
  auto table = c.Post(ScoreClient::k_table_path, httplib::Params{{"limit", "100"}, {"grp", std::to_string(k_group)}});
  ASSERT_TRUE(table);
  EXPECT_EQ(table->body, "ZED\t900000\t9\nSEA\t777\t4\nKIM\t500\t2\nAMY\t300\t1\n");
  EXPECT_FALSE(s.o.harness().logged("There was an error"));
}

}  // namespace

// The head start: the pictures it makes are the bytes a battle's load makes, a load that begins
// while it runs gets every picture once, and a start through the title leaves the battle nothing
// to paint.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "content/art_cache.h"
#include "content/head_start.h"
#include "engine/core/paths.h"
#include "engine/render/render_system.h"
#include "game/battle/names.h"
#include "game/shell/names.h"
#include "tests/support/harness.h"
#include "tests/support/offscreen.h"

namespace {

namespace art_cache = content::art_cache;

// Every picture kept in a data folder, by file name.
std::map<std::string, std::string> kept(const std::filesystem::path& data_dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(art_cache::folder(data_dir))) {
    engine::FileRead r = engine::read_file_limited(e.path(), 16u << 20);
    out[e.path().filename().string()] = r.bytes;
  }
  return out;
}

TEST(HeadStart, ALoadDuringItGetsEachPictureOnceAndTheBytesOfOneMadeAhead) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  GTEST_SKIP() << "no threads in this build";
#endif
  // Made ahead, on a thread of its own, to the end.
  art_cache::forget_this_run();
  engine::testing::TempDir ahead;
  std::atomic<bool> stop{false};
  std::thread([&] { content::head_start::make_all({.data_dir = ahead.path()}, stop); }).join();
  const std::size_t pictures = art_cache::counts().painted;
  const std::map<std::string, std::string> made_ahead = kept(ahead.path());
  ASSERT_EQ(made_ahead.size(), pictures);

  // A fresh start whose battle loads while the head start runs: both begin with Classic's sky.
  art_cache::forget_this_run();
  engine::testing::Offscreen o;
  if (!o.unavailable().empty()) GTEST_SKIP() << o.unavailable();
  const art_cache::Store store{.data_dir = o.harness().data_dir()};
  std::thread side([&] { content::head_start::make_all(store, stop); });
  o.world().load_scene(battle::names::gamescene);
  o.step();
  side.join();
  EXPECT_TRUE(o.render().has_texture("battle/sky_classic"));
  EXPECT_TRUE(o.render().has_texture("hud/hud_panel"));
  EXPECT_EQ(art_cache::counts().painted, pictures) << "each picture painted once, by one or the other";
  const std::map<std::string, std::string> made_during = kept(o.harness().data_dir());
  EXPECT_EQ(made_during.size(), made_ahead.size());
  for (const auto& [file, bytes] : made_during) EXPECT_TRUE(made_ahead.at(file) == bytes) << file << " differs";
  art_cache::forget_this_run();
}

TEST(HeadStart, AStartThroughTheTitleLeavesTheBattleNothingToPaint) {
  art_cache::forget_this_run();
  engine::testing::Offscreen o;
  if (!o.unavailable().empty()) GTEST_SKIP() << o.unavailable();
  engine::World& w = o.world();
  w.load_scene(shell::names::boot);
  o.step();
  auto* head = w.find("First")->get<content::head_start::HeadStart>();
  ASSERT_NE(head, nullptr);
  const std::size_t title = art_cache::counts().painted;  // the title's own pictures
  for (int i = 0; i < 600 && !head->done(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    o.step();
  }
  ASSERT_TRUE(head->done());
  const std::size_t made = art_cache::counts().painted;
  EXPECT_GT(made, title);
  for (const char* battle : {battle::names::gamesceneMayhem, battle::names::gamescene}) {
    w.load_scene(battle);
    o.step();
  }
  EXPECT_TRUE(o.render().has_texture("battle/sky_mayhem"));
  EXPECT_EQ(art_cache::counts().painted, made) << "both battles found their pictures made";
  art_cache::forget_this_run();
}

}  // namespace

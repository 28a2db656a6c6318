// Painted pictures kept in the data folder: a good file is read instead of painting, a damaged or
// out-of-date one is logged, painted again and replaced; painting on several threads gives the
// texels one thread gives; a picture asked for on two threads at once is painted once; and a scene
// paints only the pictures it shows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "content/art_cache.h"
#include "engine/core/paths.h"
#include "engine/render/render_system.h"
#include "game/battle/names.h"
#include "game/shell/names.h"
#include "tests/support/harness.h"
#include "tests/support/offscreen.h"

namespace {

namespace art_cache = content::art_cache;

std::atomic<int> g_painted{0};

glm::vec4 gradient(float u, float v) {
  g_painted.fetch_add(1, std::memory_order_relaxed);
  return {u, v, 0.5f, 1};
}

const art_cache::Recipe k_recipe{.name = "test/gradient", .width = 160, .height = 120, .version = 3};

struct Damage {
  const char* what;
  std::function<void(std::string&)> spoil;  // on the bytes of a good file
  const char* logged;
};

class ArtCache : public ::testing::Test {
 protected:
  void SetUp() override {
    art_cache::forget_this_run();
    g_painted = 0;
  }
  void TearDown() override { art_cache::forget_this_run(); }

  // A start of the game: nothing in memory, whatever the folder holds.
  engine::TexturePtr start(const art_cache::Recipe& r = k_recipe) {
    art_cache::forget_this_run();
    g_painted = 0;
    return art_cache::texture(h.world(), r, gradient);
  }
  std::filesystem::path file() const { return art_cache::file_for(h.data_dir(), k_recipe.name); }

  engine::testing::Harness h;
};

TEST_F(ArtCache, TheFirstStartPaintsAndKeepsThePictureTheNextReadsIt) {
  engine::TexturePtr first = start();
  ASSERT_TRUE(first && first->valid());
  EXPECT_EQ(g_painted, 160 * 120);
  ASSERT_TRUE(std::filesystem::exists(file()));

  engine::TexturePtr second = start();
  EXPECT_EQ(g_painted, 0) << "read from the folder, not painted";
  ASSERT_TRUE(second && second->valid());
  EXPECT_TRUE(second->rgba == first->rgba) << "the texels painted";
  EXPECT_EQ(second->name, "test/gradient");
  EXPECT_FALSE(h.logged("art cache:"));

  // Within one run, the picture made once is handed out again.
  EXPECT_EQ(art_cache::texture(h.world(), k_recipe, gradient), second);
}

TEST_F(ArtCache, ADamagedOrOutOfDateFileIsLoggedPaintedAgainAndReplaced) {
  const Damage cases[] = {
      {"a texel changed", [](std::string& b) { b[b.size() / 2] ^= 0x40; }, "damaged: its checksum does not match"},
      {"cut short", [](std::string& b) { b.resize(b.size() - 100); }, "damaged: cut short"},
      {"too long", [](std::string& b) { b += "more"; }, "damaged: larger than the picture"},
      {"another file", [](std::string& b) { b = "{\"settings\": 1}"; }, "not a cached picture"},
      {"empty", [](std::string& b) { b.clear(); }, "not a cached picture"},
      {"the size changed", [](std::string& b) { b[28] = 10; }, "damaged: its size"},
      {"an older layout", [](std::string& b) { b[7] = 0; }, "stale: written by another version"},
  };
  start();
  const std::string good = engine::read_file_limited(file(), 1 << 22).bytes;
  ASSERT_FALSE(good.empty());
  const std::vector<std::uint8_t> texels = start()->rgba;
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    std::string spoilt = good;
    d.spoil(spoilt);
    ASSERT_TRUE(engine::write_file_atomic(file(), spoilt));
    h.world().log().clear_captured();
    engine::TexturePtr t = start();
    EXPECT_EQ(g_painted, 160 * 120) << "painted again";
    EXPECT_TRUE(h.logged(d.logged)) << h.log_text();
    EXPECT_TRUE(h.logged(file().string()));
    ASSERT_TRUE(t && t->valid());
    EXPECT_TRUE(t->rgba == texels) << "the texels painted";
    EXPECT_TRUE(engine::read_file_limited(file(), 1 << 22).bytes == good) << "the file is whole again";
  }
}

TEST_F(ArtCache, AChangedPainterVersionOrInputPaintsAgain) {
  start();
  art_cache::Recipe newer = k_recipe;
  newer.version = 4;
  start(newer);
  EXPECT_EQ(g_painted, 160 * 120);
  EXPECT_TRUE(h.logged("stale: painted from other inputs"));
  start(newer);
  EXPECT_EQ(g_painted, 0) << "the new picture is the one kept";

  art_cache::Recipe other_palette = newer;
  other_palette.inputs = art_cache::inputs_of(glm::vec3(0.2f, 0.3f, 0.4f));
  start(other_palette);
  EXPECT_EQ(g_painted, 160 * 120);
}

TEST(ArtPaint, SeveralThreadsPaintWhatOneDoes) {
  auto fn = [](float u, float v) { return glm::vec4(u * u, std::sin(v * 9.0f) * 0.5f + 0.5f, u * v, 1 - u); };
  for (auto [w, h] : {std::pair{333, 211}, std::pair{1, 1}, std::pair{1024, 3}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    engine::TexturePtr one = engine::Texture::generate("t", w, h, fn);
    engine::TexturePtr many = art_cache::paint("t", w, h, fn);
    EXPECT_EQ(many->width, w);
    EXPECT_EQ(many->height, h);
    EXPECT_TRUE(many->rgba == one->rgba) << "the texels one thread paints";
  }
}

TEST_F(ArtCache, APictureAskedForWhileAnotherThreadPaintsItIsWaitedForNotPaintedAgain) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  GTEST_SKIP() << "no threads in this build";
#endif
  // The first asker's painter holds at its first texel until the second has asked, then takes its
  // time, so the second ask lands while the picture is being made.
  std::atomic<bool> second_asks{false};
  std::atomic<int> texels{0};
  auto slow = [&](float u, float v) {
    if (texels.fetch_add(1) == 0) {
      while (!second_asks.load()) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return glm::vec4(u, v, 0.25f, 1);
  };
  const art_cache::Store store = art_cache::store_of(h.world());
  engine::TexturePtr a;
  std::thread first([&] { a = art_cache::texture(store, k_recipe, slow); });
  while (texels.load() == 0) std::this_thread::yield();
  second_asks = true;
  engine::TexturePtr b = art_cache::texture(store, k_recipe, slow);
  first.join();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a, b) << "both askers have the one picture";
  EXPECT_EQ(texels.load(), k_recipe.width * k_recipe.height) << "painted once";
  EXPECT_EQ(art_cache::counts().painted, 1u);
  EXPECT_EQ(art_cache::counts().read, 0u);
}

// Which of the battle's and the front end's pictures a renderer has after a scene loads.
TEST(ArtCacheScenes, EachSceneHasOnlyThePicturesItShows) {
  art_cache::forget_this_run();
  engine::testing::Offscreen o;
  if (!o.unavailable().empty()) GTEST_SKIP() << o.unavailable();
  engine::RenderSystem& r = o.render();
  o.world().load_scene(shell::names::boot);
  o.step();
  EXPECT_TRUE(r.has_texture("MenuBackdrop"));
  EXPECT_TRUE(r.has_texture("BootSubmarine"));
  EXPECT_FALSE(r.has_texture("PanelPlate")) << "the menu's pictures wait for the menu";

  o.world().load_scene(battle::names::gamescene);
  o.step();
  EXPECT_TRUE(r.has_texture("battle/sky_classic"));
  EXPECT_TRUE(r.has_texture("battle/clouds_classic"));
  EXPECT_TRUE(r.has_texture("battle/sea"));
  EXPECT_FALSE(r.has_texture("battle/sky_mayhem")) << "Mayhem's sky waits for a Mayhem battle";
  EXPECT_FALSE(r.has_texture("battle/clouds_mayhem"));

  o.world().load_scene(battle::names::gamesceneMayhem);
  o.step();
  EXPECT_TRUE(r.has_texture("battle/sky_mayhem"));
  EXPECT_TRUE(r.has_texture("battle/clouds_mayhem"));
  // And they were kept for the next start.
  EXPECT_TRUE(std::filesystem::exists(art_cache::file_for(o.harness().data_dir(), "battle/sky_mayhem")));
  EXPECT_TRUE(std::filesystem::exists(art_cache::file_for(o.harness().data_dir(), "hud/hud_panel")));
  art_cache::forget_this_run();
}

}  // namespace

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/paths.h"
#include "tests/support/harness.h"

namespace {

std::vector<std::filesystem::path> g_saved;
void note_saved(const std::filesystem::path& path) { g_saved.push_back(path); }

// The browser copies the data folder to IndexedDB from this hook, so it must see every file that
// was put in place or moved aside, and nothing that was not.
TEST(FileSavedHook, SeesEachWrittenFileAndNoFailedOne) {
  engine::testing::TempDir dir;
  g_saved.clear();
  engine::set_file_saved_hook(&note_saved);
  const auto good = dir.path() / "sub" / "settings.json";
  std::ofstream(dir.path() / "blocker") << "a file, not a folder";
  const auto bad = dir.path() / "blocker" / "store.dat";

  EXPECT_TRUE(engine::write_file_atomic(good, "{}\n"));
  std::string error;
  EXPECT_FALSE(engine::write_file_atomic(bad, "x", &error));
  EXPECT_FALSE(error.empty());
  // A file moved aside is a change to the folder too.
  auto aside = engine::keep_aside(dir.path(), {good});
  ASSERT_TRUE(aside.has_value());
  engine::set_file_saved_hook(nullptr);
  EXPECT_TRUE(engine::write_file_atomic(good, "{\"again\":1}\n"));

  ASSERT_EQ(g_saved.size(), 2u);
  EXPECT_EQ(g_saved[0], good);
  EXPECT_EQ(g_saved[1], *aside / "settings.json");
  EXPECT_EQ(engine::read_file(good).value_or(""), "{\"again\":1}\n");
}

}  // namespace

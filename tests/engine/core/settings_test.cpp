// The plain stored settings: what a hand-edited or damaged settings.json reads as, and that a save
// never overwrites what could not be read.
#include "engine/core/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/core/paths.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes; }

// Every file kept aside under the data folder, by name.
std::vector<fs::path> kept_aside(const fs::path& dir, const std::string& name) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(dir / "kept-aside", ec))
    if (e.path().filename() == name) out.push_back(e.path());
  return out;
}

class SettingsFile : public ::testing::Test {
 protected:
  engine::testing::Harness h{{.catalogue = std::make_shared<engine::Catalogue>(), .install_systems = false}};
  fs::path file() const { return h.data_dir() / "settings.json"; }
  engine::Settings& settings() { return h.world().settings(); }
  // Puts `text` in place of settings.json and starts the game again on it.
  void start_on(const std::string& text) {
    h.restart();
    write(file(), text);
    h.restart();
  }
};

TEST_F(SettingsFile, ADamagedFileKeepsWhatCanBeReadAndIsKeptAsideBeforeTheNextSave) {
  struct Case {
    const char* name;
    std::string text;
    int volume;   // what "Volume" reads as afterwards
    int score0;   // "0LScore"
  };
  const Case cases[] = {
      {"trailing comma", R"({"Volume": 40, "0LScore": 900,})", 40, 900},
      {"a key that is not UTF-8", "{\"Volume\": 40, \"\xff\xfeX\": 1, \"0LScore\": 900}", 40, 900},
      {"a number beyond any range", R"({"Volume": 40, "Big": 1e400, "0LScore": 900})", 40, 900},
      {"cut short", R"({"Volume": 40, "0LScore": 900, "1LScore": 8)", 40, 900},
      {"a value of a kind the store has not", R"({"Volume": 40, "Flag": true, "0LScore": 900})", 40, 900},
      {"not an object", R"([40, 900])", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(h.data_dir() / "kept-aside");
    start_on(c.text);
    EXPECT_TRUE(h.logged("settings: " + file().string())) << h.log_text();
    EXPECT_EQ(settings().get_int("Volume", -1), c.volume);
    EXPECT_EQ(settings().get_int("0LScore", -1), c.score0);
    EXPECT_FALSE(settings().has_key("1LScore"));  // a cut-off value is not taken
    // Reading changes nothing on disk; the first save keeps the damaged file aside.
    EXPECT_TRUE(kept_aside(h.data_dir(), "settings.json").empty());
    settings().set_int("Volume", 50);
    ASSERT_TRUE(settings().save()) << h.log_text();
    auto aside = kept_aside(h.data_dir(), "settings.json");
    ASSERT_EQ(aside.size(), 1u) << h.log_text();
    EXPECT_EQ(engine::read_file(aside[0]).value_or(""), c.text);
    EXPECT_TRUE(h.logged(aside[0].parent_path().string())) << h.log_text();
    h.restart();
    EXPECT_EQ(settings().get_int("Volume", -1), 50);
    EXPECT_EQ(settings().get_int("0LScore", -1), c.score0);
    // A second save has nothing more to keep aside.
    settings().set_int("Volume", 51);
    ASSERT_TRUE(settings().save());
    EXPECT_EQ(kept_aside(h.data_dir(), "settings.json").size(), 1u);
  }
}

TEST_F(SettingsFile, NumbersReadAsTheKindAskedForWithoutWrappingOrOverflowing) {
  start_on(R"({"Volume": 37.9, "Neg": -37.9, "Big": 3000000000, "Small": -3000000000, "Huge": 1e39, "Whole": 12})");
  EXPECT_EQ(settings().get_int("Volume", 0), 37);  // as the knob would have stored it
  EXPECT_EQ(settings().get_int("Neg", 0), -37);
  EXPECT_EQ(settings().get_int("Big", 0), std::numeric_limits<int>::max());
  EXPECT_EQ(settings().get_int("Small", 0), std::numeric_limits<int>::min());
  EXPECT_EQ(settings().get_int("Huge", 0), std::numeric_limits<int>::max());
  EXPECT_EQ(settings().get_float("Huge", 0), std::numeric_limits<float>::max());
  EXPECT_EQ(settings().get_float("Whole", 0), 12.0f);
  EXPECT_TRUE(h.logged("'Big'")) << h.log_text();
  EXPECT_TRUE(h.logged("'Huge'")) << h.log_text();

  // What cannot be stored is refused, so the file never holds a null in its place.
  settings().set_float("Inf", std::numeric_limits<float>::infinity());
  settings().set_float("NaN", std::numeric_limits<float>::quiet_NaN());
  settings().set_string("Bad\xff", "x");
  settings().set_string("Name", "bad\xff");
  EXPECT_FALSE(settings().has_key("Inf"));
  EXPECT_FALSE(settings().has_key("NaN"));
  EXPECT_FALSE(settings().has_key("Name"));
  ASSERT_TRUE(settings().save());
  std::string saved = engine::read_file(file()).value_or("");
  EXPECT_EQ(saved.find("null"), std::string::npos) << saved;
  // The out-of-range numbers were kept aside as they were, before the clamped ones were saved.
  EXPECT_EQ(kept_aside(h.data_dir(), "settings.json").size(), 1u);
}

TEST_F(SettingsFile, AFileBeyondTheSizeLimitIsNotRead) {
  std::string big = R"({"Volume": 40, "Pad": ")" + std::string(2u << 20, 'x') + "\"}";
  start_on(big);
  EXPECT_FALSE(settings().has_key("Volume"));
  EXPECT_TRUE(h.logged("settings: " + file().string())) << h.log_text();
  for (const auto& l : h.log_lines()) EXPECT_LT(l.text.size(), 1000u);
  settings().set_int("Volume", 50);
  ASSERT_TRUE(settings().save());
  EXPECT_EQ(kept_aside(h.data_dir(), "settings.json").size(), 1u);
}

}  // namespace

/*
 * Exercises the Vaultrix store against real files in the harness's data folder: keying, signing,
 * saving with five backups, and falling back when copies are damaged. Vaultrix is wholly static,
 * so the fixture makes it forget its state before and after each test. The usual path is open(),
 * which derives the key and loads the first copy that deciphers and matches its signature, then
 * SetInt and Save. Calling open() again discards unsaved values and reads the disk, which is how
 * the tests tell stored values from ones held in memory. Helpers forge files, set environment
 * variables and make file writes fail.
 */
#include "game/shell/secured_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cerrno>
#include <functional>

#include "engine/core/paths.h"
#include "engine/crypto/crypto.h"
#include "game/shell/store_settings.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

// An absent file reads as "<missing>", so comparisons of files before and after also notice one
// that appears or disappears.
std::string read(const fs::path& p) { return engine::read_file(p).value_or("<missing>"); }
void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes; }

// The folders under kept-aside/ in the data folder, oldest first.
std::vector<fs::path> kept_aside_sets(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  // The overload with an error code does not throw when the folder does not exist; the list then
  // stays empty.
  for (const auto& e : fs::directory_iterator(dir / "kept-aside", ec)) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

const char* const k_suffixes[] = {"", ".1", ".2", ".3", ".4", ".5"};

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // The 1 lets setenv replace a value that is already there.
  ScopedEnv(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
  ~ScopedEnv() { unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
};

// Fails one step of every file write whose target's name is `name`, for one scope.
class FailStep {
 public:
  FailStep(engine::FileStep step, std::string name) {
    // The hook is a plain function and cannot carry an object, so the step and name are static.
    // That allows one FailStep at a time.
    step_ = step;
    name_ = std::move(name);
    engine::set_file_step_hook(&FailStep::hook);
  }
  ~FailStep() { engine::set_file_step_hook(nullptr); }

 private:
  static int hook(engine::FileStep step, const fs::path& target) {
    // A nonzero error number makes that step fail and 0 lets it go ahead. Just the file name is
    // compared, so a hook for "Vaultrix.json" does not touch the numbered backups.
    return step == step_ && target.filename() == name_ ? EIO : 0;
  }
  static inline engine::FileStep step_;
  static inline std::string name_;
};

class SecuredStore : public ::testing::Test {
 protected:
  SecuredStore() { Vaultrix::Forget(); }
  // This body runs before the member h is destroyed, so the table is already gone when the harness
  // shuts down.
  ~SecuredStore() override { Vaultrix::Forget(); }

  static engine::testing::HarnessDesc desc(std::string device = "test-device-0001") {
    // No scenes and no systems are needed. The fixed device id matters, since it goes into the key
    // text and so decides which files can be opened.
    return {.catalogue = std::make_shared<engine::Catalogue>(), .device_id = std::move(device), .install_systems = false};
  }
  static std::string secret() { return built_in_store_settings().secret; }
  static void open() { Vaultrix::SetSecretKey(secret()); }
  fs::path file(int version = 0) const {
    // Version 0 is the main file; 1 to 5 are the backups.
    return version == 0 ? h.data_dir() / "Vaultrix.json" : h.data_dir() / ("Vaultrix.json." + std::to_string(version));
  }
  // A signed file holding `table`, enciphered under the current key, as the store would write it.
  static std::string signed_file(const Vaultrix::Table& table) {
    // signHashtable works on the store's own table, so the given one is swapped in while it is
    // signed and the old one is put back afterwards. The key must be set before this is called.
    auto saved = Vaultrix::data;
    Vaultrix::data = table;
    (*Vaultrix::data)[Vaultrix::k_signature_key] = Vaultrix::signHashtable();
    std::string json = Vaultrix::ToJson(*Vaultrix::data);
    Vaultrix::data = saved;
    return enciphered(json);
  }
  static std::string enciphered(const std::string& json) {
    // Enciphers without signing, so a test can write content that deciphers well but has no valid
    // signature.
    auto b = Vaultrix::EncryptString(json);
    return std::string(b.begin(), b.end());
  }

  engine::testing::Harness h{desc()};
};

TEST_F(SecuredStore, FirstRunIsSilentEmptyAndWritesNothing) {
  open();
  EXPECT_EQ(Vaultrix::GetInt("Rank", 0), 0);
  EXPECT_EQ(Vaultrix::GetInt("Rank", 7), 7);
  EXPECT_FALSE(Vaultrix::HasKey("HSGroup"));
  EXPECT_TRUE(Vaultrix::source.empty());
  EXPECT_TRUE(h.log_lines().empty()) << h.log_text();
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(SecuredStore, KeyTextIsTheSha1OfSecretDeviceAndSalt) {
  open();
  // The three parts are joined in this order with nothing between them, so changing any one of
  // them gives a different key text and makes earlier files unreadable.
  EXPECT_EQ(Vaultrix::s_that_key,
            engine::crypto::sha1_hex(secret() + "test-device-0001" + built_in_store_settings().salt));
  Vaultrix::SetSecretKey("");
  EXPECT_EQ(Vaultrix::s_that_key, "");
  // With no key text the cipher key and vector are filler bytes only.
  EXPECT_EQ(Vaultrix::GetRijKey("", 32), Vaultrix::Bytes(32, Vaultrix::filler));
  // Otherwise the key text's UTF-16 code units: each digit and a zero byte.
  Vaultrix::Bytes iv = Vaultrix::GetRijKey("0123456789abcdef", 16);
  // Two bytes go to each character, so a 16-byte vector uses just the first eight of them.
  EXPECT_EQ(iv, (Vaultrix::Bytes{'0', 0, '1', 0, '2', 0, '3', 0, '4', 0, '5', 0, '6', 0, '7', 0}));
}

TEST_F(SecuredStore, SignatureIsKeyTextThenKeysAndValuesInCultureAwareOrderThenKeyText) {
  open();
  struct Case {
    Vaultrix::Table table;
    std::string middle;
  };
  // Order by character code would put HSGroup before HardnessLevel, since 'S' comes before 'a';
  // the culture-aware order compares the letters first and gives the reverse. A signature already
  // in the table is left out, or signing a table twice would give two results. An empty table
  // signs the key text twice over.
  const Case cases[] = {
      {{{"Rank", 3}, {"Mayhem", 1}}, "Mayhem1Rank3"},
      {{{"HSGroup", 42}, {"HardnessLevel", 1}}, "HardnessLevel1HSGroup42"},
      {{{"Rank", -7}}, "Rank-7"},
      {{{"Rank", 3}, {Vaultrix::k_signature_key, std::string("stale")}}, "Rank3"},
      {{{"L", Vaultrix::List{1, std::string("x"), true, 2.5}}, {"T", std::string("hi")}}, "L[1, x, True, 2.5]Thi"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    Vaultrix::data = c.table;
    EXPECT_EQ(Vaultrix::signHashtable(), engine::crypto::sha1_hex(Vaultrix::s_that_key + c.middle + Vaultrix::s_that_key))
        << c.middle;
  }
}

TEST_F(SecuredStore, SavedValuesSurviveARestartIncludingNegativeOnes) {
  open();
  Vaultrix::SetInt("Rank", -7);
  Vaultrix::SetInt("Mayhem", 1);
  Vaultrix::SetInt("HSGroup", 42);
  ASSERT_TRUE(Vaultrix::Save());
  // Stands for the end of one run and the start of the next, so the values can only come from the
  // file.
  h.restart();
  open();
  EXPECT_EQ(Vaultrix::GetInt("Rank", 0), -7);
  EXPECT_EQ(Vaultrix::GetInt("Mayhem", 0), 1);
  EXPECT_EQ(Vaultrix::GetInt("HSGroup", 0), 42);
  EXPECT_EQ(Vaultrix::source, file().string());
  EXPECT_TRUE(h.log_lines().empty()) << h.log_text();
}

TEST_F(SecuredStore, EverySaveCopiesTheMainFileToAllFiveBackups) {
  open();
  // The second round shows that backups are copies of the newest save, not a history: after rank 2
  // no file still holds rank 1.
  for (int rank : {1, 2}) {
    Vaultrix::SetInt("Rank", rank);
    ASSERT_TRUE(Vaultrix::Save());
    std::string main = read(file());
    ASSERT_FALSE(main.empty());
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(read(file(i)), main) << "backup " << i << " after rank " << rank;
    EXPECT_FALSE(fs::exists(file(6)));
    // Every copy is readable and writable by its owner alone from the moment it exists.
    for (int i = 0; i <= 5; ++i)
      EXPECT_EQ(fs::status(file(i)).permissions(), fs::perms::owner_read | fs::perms::owner_write) << i;
  }
  // The file is cipher text only: whole blocks, and no key or value readable in it.
  std::string main = read(file());
  // The cipher works on blocks of 16 bytes, so the length is always a multiple of that.
  EXPECT_EQ(main.size() % 16, 0u);
  EXPECT_EQ(main.find("Rank"), std::string::npos);
  auto json = Vaultrix::DecryptString(Vaultrix::Bytes(main.begin(), main.end()));
  ASSERT_TRUE(json);
  auto parsed = nlohmann::json::parse(*json);
  EXPECT_EQ(parsed["Rank"], 2);
  // A SHA-1 digest written in hexadecimal has 40 characters.
  EXPECT_EQ(parsed[Vaultrix::k_signature_key].get<std::string>().size(), 40u);
}

TEST_F(SecuredStore, AValueSetButNotSavedIsLostWhenTheKeyIsSetAgain) {
  open();
  Vaultrix::SetInt("Rank", 4);
  ASSERT_TRUE(Vaultrix::Save());
  Vaultrix::SetInt("Rank", 5);
  Vaultrix::SetInt("Retro", 1);
  open();
  EXPECT_EQ(Vaultrix::GetInt("Rank", 0), 4);
  EXPECT_FALSE(Vaultrix::HasKey("Retro"));
}

TEST_F(SecuredStore, TheProgramsEndSavesOnceMore) {
  open();
  // Save is not called here; the value reaches the disk only through the save made when the run
  // ends.
  Vaultrix::SetInt("CurrentScore", 1234);
  h.restart();
  open();
  EXPECT_EQ(Vaultrix::GetInt("CurrentScore", 0), 1234);
}

TEST_F(SecuredStore, LoadFallsBackToTheFirstGoodCopy) {
  struct Case {
    const char* name;
    std::function<void()> damage;
    int from;  // -1: none, the table starts empty
    std::vector<std::string> lines;
  };
  auto flip = [](const fs::path& p) {
    std::string b = read(p);
    // An exclusive or with a nonzero value changes the byte whatever it was, so the copy is sure
    // to differ.
    b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x5a);
    write(p, b);
  };
  const std::string main = "<" + file().string() + ">";
  const Case cases[] = {
      {"main truncated mid-write",
       [&] {
         std::string b = read(file());
         // The size is a multiple of 16, so half of it less 3 is odd. The cut file can never be
         // made of whole cipher blocks.
         write(file(), b.substr(0, b.size() / 2 - 3));
       },
       1, {"Dumped data is corrupted " + main + " - "}},
      {"main missing", [&] { fs::remove(file()); }, 1, {}},
      {"main edited but well formed",
       [&] {
         std::string b = read(file());
         std::string json = *Vaultrix::DecryptString(Vaultrix::Bytes(b.begin(), b.end()));
         // The text replaced is eight characters long and so is the new one. The file deciphers
         // and parses, and only the signature can reveal the change.
         json.replace(json.find("\"Rank\":3"), 8, "\"Rank\":9");
         write(file(), enciphered(json));
       },
       1, {"Vaultrix: Signature failed - Data is not readable: " + file().string()}},
      {"main not an object", [&] { write(file(), enciphered("[1, 2]")); }, 1,
       {"Dumped data is corrupted " + main + " contains: [1, 2]"}},
      {"main and four backups edited",
       [&] {
         for (int i = 0; i <= 4; ++i) flip(file(i));
       },
       5, {main, "<" + file(4).string() + ">"}},
      {"every copy edited",
       [&] {
         for (int i = 0; i <= 5; ++i) flip(file(i));
       },
       -1, {main, file(1).string(), file(5).string()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before may have left damaged files. Opening and saving again gives all six copies
    // the same good content before the next damage is done.
    open();
    Vaultrix::SetInt("Rank", 3);
    ASSERT_TRUE(Vaultrix::Save());
    c.damage();
    std::vector<std::string> on_disk;
    for (int i = 0; i <= 5; ++i) on_disk.push_back(read(file(i)));
    // Clears the lines logged so far, so the checks below see just what this load reports.
    h.world().log().clear_captured();
    open();
    if (c.from < 0) {
      EXPECT_FALSE(Vaultrix::HasKey("Rank"));
      EXPECT_TRUE(Vaultrix::data->empty());
      EXPECT_TRUE(Vaultrix::source.empty());
    } else {
      EXPECT_EQ(Vaultrix::GetInt("Rank", 0), 3);
      EXPECT_EQ(Vaultrix::source, file(c.from).string());
    }
    for (const auto& l : c.lines) EXPECT_TRUE(h.logged(l)) << l << "\n" << h.log_text();
    // A case with no lines demands complete silence: a missing main file is passed over without a
    // message as long as a backup loads.
    if (c.lines.empty()) {
      EXPECT_TRUE(h.log_lines().empty()) << h.log_text();
    }
    // The failure messages may quote paths and file contents, but neither the key text nor the
    // secret.
    EXPECT_FALSE(h.logged(Vaultrix::s_that_key));
    EXPECT_FALSE(h.logged(secret()));
    // Loading never repairs or removes anything.
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(read(file(i)), on_disk[static_cast<std::size_t>(i)]) << i;
  }
}

TEST_F(SecuredStore, AFileFromAnotherDeviceDoesNotOpen) {
  open();
  Vaultrix::SetInt("Rank", 6);
  ASSERT_TRUE(Vaultrix::Save());
  Vaultrix::Forget();

  // Shares the first harness's folder under another device id, so the same six files are tried
  // with a different key.
  engine::testing::Harness other{{.catalogue = std::make_shared<engine::Catalogue>(), .device_id = "other-device",
                                  .data_dir = h.data_dir(), .install_systems = false}};
  open();
  EXPECT_FALSE(Vaultrix::HasKey("Rank"));
  // Each of the six copies is tried and reported once.
  EXPECT_EQ(other.log_count("Vaultrix.json"), 6u) << other.log_text();

  // Support can open it there by naming the first device.
  ScopedEnv device("BRINEWAKE_DEVICE_ID", "test-device-0001");
  open();
  EXPECT_EQ(Vaultrix::GetInt("Rank", 0), 6);
  Vaultrix::Forget();
}

TEST_F(SecuredStore, ValuesOfEveryKindLoadAsThatKindAndGetIntRefusesNonNumbers) {
  open();
  Vaultrix::Table table{{"Rank", 2},
                        {"Name", std::string("Nemo")},
                        {"Ratio", 2.9},
                        {"Flag", true},
                        {"List", Vaultrix::List{1, std::string("a"), false, 0.5, Vaultrix::Node::array({1})}},
                        {"Obj", Vaultrix::Node{{"x", 1}}}};
  // Builds a signed file, then deciphers it again to get JSON that already carries a valid
  // signature and can still be edited.
  std::string json = *Vaultrix::DecryptString([&] {
    std::string f = signed_file(table);
    return Vaultrix::Bytes(f.begin(), f.end());
  }());
  // A number too large for 32 bits is left out, so it is not under the signature either.
  json.insert(1, "\"Big\":5000000000,");
  write(file(), enciphered(json));
  open();
  ASSERT_EQ(Vaultrix::source, file().string()) << h.log_text();
  EXPECT_FALSE(Vaultrix::HasKey("Big"));
  EXPECT_EQ(Vaultrix::data->at("List"), table.at("List"));
  EXPECT_EQ(Vaultrix::data->at("Obj"), table.at("Obj"));
  EXPECT_EQ(Vaultrix::GetInt("Rank", 0), 2);
  // A fractional number is cut towards zero: 2.9 gives 2, where rounding would give 3.
  EXPECT_EQ(Vaultrix::GetInt("Ratio", 0), 2);

  struct Case {
    const char* key;
    const char* kind;
  };
  for (const Case& c : {Case{"Name", "text"}, Case{"Flag", "bool"}, Case{"List", "list"}, Case{"Obj", "object"}}) {
    EXPECT_EQ(Vaultrix::GetInt(c.key, -5), -5);
    EXPECT_TRUE(h.logged(std::string("Error: ") + c.key + " is not an int - return defaultValue, type found: " + c.kind))
        << h.log_text();
  }
  // Saving keeps every kind, and the reloaded table still holds its signature.
  ASSERT_TRUE(Vaultrix::Save());
  Vaultrix::Table before = *Vaultrix::data;
  open();
  EXPECT_EQ(*Vaultrix::data, before);
}

TEST_F(SecuredStore, AccessBeforeTheKeyIsSetIsAnErrorAndWritesNothing) {
  EXPECT_EQ(Vaultrix::GetInt("Rank", 3), 3);
  EXPECT_FALSE(Vaultrix::HasKey("Rank"));
  Vaultrix::SetInt("Rank", 5);
  EXPECT_FALSE(Vaultrix::Save());
  // One error for each of the four calls: GetInt, HasKey, SetInt and Save.
  EXPECT_EQ(h.log_count("You must call SetKey() before !"), 4u);
  EXPECT_EQ(h.log_lines().front().level, engine::LogLevel::Error);
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(SecuredStore, AFailedSaveLeavesTheOldFilesAndTheTable) {
  open();
  Vaultrix::SetInt("Rank", 1);
  ASSERT_TRUE(Vaultrix::Save());
  std::string old = read(file());
  for (engine::FileStep step : {engine::FileStep::create, engine::FileStep::write, engine::FileStep::flush,
                                engine::FileStep::rename}) {
    // Fails just the main file's write, at one step for each pass, from creating the file to
    // renaming it into place.
    FailStep fail(step, "Vaultrix.json");
    Vaultrix::SetInt("Rank", 2);
    EXPECT_FALSE(Vaultrix::Save());
    EXPECT_FALSE(Vaultrix::last_save.main);
    EXPECT_TRUE(h.logged("Vaultrix: cannot save <" + file().string() + ">"));
    // The table keeps the new value after the failure, so a later save can still write it.
    EXPECT_EQ(Vaultrix::GetInt("Rank", 0), 2);
    // The backups hold the old content too, so a main file that cannot be written also stops the
    // copying to them.
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(read(file(i)), old) << i;
    for (const auto& e : fs::directory_iterator(h.data_dir()))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

TEST_F(SecuredStore, KeyMaterialComesFromTheConfigurationThenTheEnvironmentAndIsNeverLogged) {
  // Ten letters, ten letters and a digit make the 21 characters that a secret must have.
  const std::string cfg_secret = "AAAAAAAAAAbbbbbbbbbb1";
  write(h.data_dir() / "brinewake.json",
        R"({"prefs": {"secret": ")" + cfg_secret + R"(", "salt": "salt 42", "filler": 7}})");
  EXPECT_EQ(Vaultrix::ConfiguredSecret(), cfg_secret);
  Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
  EXPECT_EQ(Vaultrix::s_that_key, engine::crypto::sha1_hex(cfg_secret + "test-device-0001salt 42"));
  EXPECT_EQ(Vaultrix::filler, 7);
  {
    // Where the file and the environment both give a value, the environment wins.
    ScopedEnv s("BRINEWAKE_PREFS_SECRET", "ZZZZZZZZZZyyyyyyyyyy9");
    ScopedEnv t("BRINEWAKE_PREFS_SALT", "Other 1");
    Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
    EXPECT_EQ(Vaultrix::s_that_key, engine::crypto::sha1_hex("ZZZZZZZZZZyyyyyyyyyy9test-device-0001Other 1"));
  }
  EXPECT_TRUE(h.log_lines().empty()) << h.log_text();

  // Bad values are named, not shown, and the built-in ones stand in.
  const std::string bad_secret = "short1";
  // Each of the three is wrong in its own way: a secret that is too short, a salt that is not text
  // and a filler that does not fit in a byte.
  write(h.data_dir() / "brinewake.json", R"({"prefs": {"secret": ")" + bad_secret + R"(", "salt": 5, "filler": 300}})");
  EXPECT_EQ(Vaultrix::ConfiguredSecret(), secret());
  open();
  EXPECT_EQ(Vaultrix::s_that_key, engine::crypto::sha1_hex(secret() + "test-device-0001" + built_in_store_settings().salt));
  EXPECT_TRUE(h.logged("prefs.secret must be 21 ASCII letters and digits"));
  EXPECT_TRUE(h.logged("prefs.salt"));
  EXPECT_TRUE(h.logged("prefs.filler"));
  // The broken file contains the secret, so the parse error must not quote the text it failed on.
  write(h.data_dir() / "brinewake.json", R"({"prefs": {"secret": ")" + cfg_secret);  // cut short
  open();
  EXPECT_TRUE(h.logged("brinewake.json: not a JSON object"));
  for (const std::string& s : {bad_secret, cfg_secret, secret(), Vaultrix::s_that_key})
    EXPECT_FALSE(h.logged(s)) << h.log_text();
}

// Saving after a run that could read none of the six files keeps them aside first; moving them back
// (as the README says) brings the table back once the cause is put right.
TEST_F(SecuredStore, UnreadableCopiesAreKeptAsideBeforeANewTableIsSaved) {
  const std::string cfg = R"({"prefs": {"secret": "AAAAAAAAAAbbbbbbbbbb1", "salt": "salt 42"}})";
  struct Case {
    const char* name;
    std::function<void()> cause;
  };
  // Most causes change the key, leaving the six files intact but unreadable; the last one spoils
  // the files themselves. The lambdas call setenv directly, because a ScopedEnv would end with the
  // lambda, before the store is opened again.
  const Case cases[] = {
      {"another salt in the environment", [] { setenv("BRINEWAKE_PREFS_SALT", "Other 1", 1); }},
      {"another device", [] { setenv("BRINEWAKE_DEVICE_ID", "someone-else", 1); }},
      {"configuration emptied", [&] { write(h.data_dir() / "brinewake.json", ""); }},
      {"configuration cut short", [&] { write(h.data_dir() / "brinewake.json", cfg.substr(0, 30)); }},
      {"configuration of the wrong types",
       [&] { write(h.data_dir() / "brinewake.json", R"({"prefs": {"secret": 5, "salt": []}})"); }},
      {"a short secret", [&] { write(h.data_dir() / "brinewake.json", R"({"prefs": {"secret": "short"}})"); }},
      {"configuration deleted", [&] { fs::remove(h.data_dir() / "brinewake.json"); }},
      {"every copy damaged",
       [&] {
         for (const char* s : k_suffixes) write(h.data_dir() / (std::string("Vaultrix.json") + s), "garbage");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the set kept by the case before, so exactly one is expected after this one.
    fs::remove_all(h.data_dir() / "kept-aside");
    write(h.data_dir() / "brinewake.json", cfg);
    Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
    Vaultrix::SetInt("Rank", 7);
    ASSERT_TRUE(Vaultrix::Save());
    c.cause();
    // Taken after the cause, so the kept copies are compared with the files as the failing run
    // found them.
    std::vector<std::string> before;
    for (const char* s : k_suffixes) before.push_back(read(file(0).string() + s));

    h.world().log().clear_captured();
    Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
    EXPECT_FALSE(Vaultrix::HasKey("Rank"));
    Vaultrix::SetInt("Mayhem", 1);
    // The save must succeed although nothing could be read, but only with the old six files put
    // aside first; otherwise the new table would overwrite the sole copies of the old one.
    EXPECT_TRUE(Vaultrix::Save()) << h.log_text();
    auto sets = kept_aside_sets(h.data_dir());
    ASSERT_EQ(sets.size(), 1u) << h.log_text();
    EXPECT_TRUE(h.logged(sets[0].string())) << h.log_text();
    for (std::size_t i = 0; i < 6; ++i)
      EXPECT_EQ(read(sets[0] / (std::string("Vaultrix.json") + k_suffixes[i])), before[i]) << k_suffixes[i];

    // The cause put right and the kept set moved back: the old table is there again.
    unsetenv("BRINEWAKE_PREFS_SALT");
    unsetenv("BRINEWAKE_DEVICE_ID");
    write(h.data_dir() / "brinewake.json", cfg);
    // The rename replaces the files of the new table with the kept ones.
    for (const char* s : k_suffixes) fs::rename(sets[0] / (std::string("Vaultrix.json") + s), file(0).string() + s);
    Vaultrix::SetSecretKey(Vaultrix::ConfiguredSecret());
    // In that case the kept files hold garbage, so there is no old table to bring back.
    if (std::string(c.name) != "every copy damaged") {
      EXPECT_EQ(Vaultrix::GetInt("Rank", 0), 7);
    }
  }
}

TEST_F(SecuredStore, EveryBackupIsAttemptedAndACommittedMainFileIsASave) {
  open();
  Vaultrix::SetInt("Rank", 1);
  ASSERT_TRUE(Vaultrix::Save());
  const std::string old = read(file());
  // .3 cannot be replaced: a folder with something in it stands there.
  fs::remove(file(3));
  // A rename cannot replace a folder that is not empty, so this one backup fails while the others
  // can be written.
  fs::create_directories(file(3) / "in-the-way");
  Vaultrix::SetInt("Rank", 2);
  // Success depends on the main file alone; a failed backup is logged and does not turn the result
  // into false.
  EXPECT_TRUE(Vaultrix::Save()) << h.log_text();
  const std::string main = read(file());
  EXPECT_NE(main, old);
  // Backups 4 and 5 come after the blocked one, so their new content shows that the loop goes on
  // past a failure.
  for (int i : {1, 2, 4, 5}) EXPECT_EQ(read(file(i)), main) << i;
  EXPECT_TRUE(h.logged("<" + file(3).string() + ">")) << h.log_text();
  h.restart();
  open();
  EXPECT_EQ(Vaultrix::GetInt("Rank", 0), 2);
  fs::remove_all(file(3));
}

TEST_F(SecuredStore, AnOversizedFileIsRefusedUnreadAndLoggedContentsAreCut) {
  open();
  Vaultrix::SetInt("Rank", 3);
  ASSERT_TRUE(Vaultrix::Save());
  // 3 MiB, or 3145728 bytes, is over the size the store accepts.
  write(file(), std::string(3u << 20, 'z'));
  // This makes valid JSON of 600003 characters that is not an object. It is small enough to be
  // read and deciphered, so its contents reach the log message and have to be shortened there.
  std::string array = "[1";
  for (int i = 0; i < 300000; ++i) array += ",1";
  array += "]";
  write(file(1), enciphered(array));
  h.world().log().clear_captured();
  open();
  EXPECT_EQ(Vaultrix::GetInt("Rank", 0), 3);
  // The main file is too large and the first backup is not an object, so the second backup is the
  // first good copy.
  EXPECT_EQ(Vaultrix::source, file(2).string());
  EXPECT_TRUE(h.logged("Dumped data is corrupted <" + file().string() + "> - ")) << h.log_text();
  EXPECT_TRUE(h.logged("Dumped data is corrupted <" + file(1).string() + "> contains: [1,1,1")) << h.log_text();
  for (const auto& l : h.log_lines()) EXPECT_LT(l.text.size(), 1000u) << l.text.substr(0, 200);
}

}  // namespace

// The `brinewake prefs` subcommand, run as players and support run it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>
#include <algorithm>

#include "engine/core/paths.h"
#include "engine/crypto/crypto.h"
#include "game/shell/store_settings.h"
#include "tests/support/harness.h"

namespace {

// rc is the exit status, or -1 when the program could not be run or did not exit normally.
struct Result {
  int rc;
  std::string out;  // standard output and error together
};

// Runs the program through the shell. The folder is quoted but args is not, so the shell splits it
// into words and a test can put quotes of its own in it to pass spaces or an empty argument. The
// device id is fixed, so that every run here works with the same one.
Result prefs(const std::filesystem::path& dir, const std::string& args) {
  std::string cmd = "BRINEWAKE_DEVICE_ID=cli-test-device " + std::string(BRINEWAKE_APP_PATH) + " --data-dir '" +
                    dir.string() + "' prefs " + args + " 2>&1";
  Result r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p) != nullptr) r.out += buf;
  int status = pclose(p);
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Neither the secret nor the key text derived from it is ever printed.
void expect_no_secret(const Result& r) {
  StoreSettings s = built_in_store_settings();
  EXPECT_EQ(r.out.find(s.secret), std::string::npos) << r.out;
  // The device id in this text must stay equal to the one prefs() sets, or the check would look
  // for a key the program never used.
  EXPECT_EQ(r.out.find(engine::crypto::sha1_hex(s.secret + "cli-test-device" + s.salt)), std::string::npos) << r.out;
}

TEST(PrefsCommand, SetGetAndDumpTheStoredValues) {
  engine::testing::TempDir dir;
  Result first = prefs(dir.path(), "dump");
  EXPECT_EQ(first.rc, 0);
  EXPECT_NE(first.out.find("file: none"), std::string::npos) << first.out;

  ASSERT_EQ(prefs(dir.path(), "set Rank 3").rc, 0);
  ASSERT_EQ(prefs(dir.path(), "set Mayhem -1").rc, 0);
  Result get = prefs(dir.path(), "get Rank");
  EXPECT_EQ(get.rc, 0);
  EXPECT_EQ(get.out, "3\n");
  // A key that was never set gives status 1, unlike a dump with no file, which succeeds.
  EXPECT_EQ(prefs(dir.path(), "get HSGroup").rc, 1);

  Result dump = prefs(dir.path(), "dump");
  EXPECT_EQ(dump.rc, 0);
  const std::string main = (dir.path() / "Vaultrix.json").string();
  // Compares the complete output, so an extra line would fail too. Mayhem comes before Rank
  // although Rank was set first: the order is not that of the writes.
  EXPECT_EQ(dump.out, "file: " + main + "\nsignature: holds\nMayhem = -1\nRank = 3\n");
  for (const Result& r : {first, get, dump}) expect_no_secret(r);
}

TEST(PrefsCommand, DumpShowsWhyAFileWasRefusedAndSetKeepsUnreadableFilesUnlessForced) {
  engine::testing::TempDir dir;
  ASSERT_EQ(prefs(dir.path(), "set Rank 3").rc, 0);
  std::vector<std::string> before;
  // Damages the main file and all five backups, so that no good copy is left to fall back on.
  // Calling value() also requires that a single set has written all six.
  for (const char* suffix : {"", ".1", ".2", ".3", ".4", ".5"}) {
    auto p = dir.path() / (std::string("Vaultrix.json") + suffix);
    std::string b = engine::read_file(p).value();
    // Flips the lowest bit of the last byte, which changes the content but not the length; a '}'
    // would become '|'.
    b.back() = static_cast<char>(b.back() ^ 1);
    std::ofstream(p, std::ios::binary | std::ios::trunc) << b;
    before.push_back(b);
  }
  Result dump = prefs(dir.path(), "dump");
  EXPECT_EQ(dump.rc, 0);
  EXPECT_NE(dump.out.find("Dumped data is corrupted <" + (dir.path() / "Vaultrix.json.5").string() + ">"),
            std::string::npos)
      << dump.out;
  EXPECT_NE(dump.out.find("file: none"), std::string::npos) << dump.out;
  expect_no_secret(dump);

  Result refused = prefs(dir.path(), "set Rank 4");
  EXPECT_EQ(refused.rc, 1);
  EXPECT_NE(refused.out.find("--force"), std::string::npos) << refused.out;
  // The suffixes run in the same order as in the loop that filled before, so i pairs each file
  // with its own damaged bytes.
  std::size_t i = 0;
  for (const char* suffix : {"", ".1", ".2", ".3", ".4", ".5"})
    EXPECT_EQ(engine::read_file(dir.path() / (std::string("Vaultrix.json") + suffix)).value(), before[i++]) << suffix;

  Result forced = prefs(dir.path(), "set Rank 4 --force");
  EXPECT_EQ(forced.rc, 0) << forced.out;
  EXPECT_EQ(prefs(dir.path(), "get Rank").out, "4\n");
  // Forcing does not lose the unreadable set: it is kept aside, whole.
  std::filesystem::path kept;
  // One forced set is expected to leave one entry here; with several, kept would be whichever was
  // listed last.
  for (const auto& e : std::filesystem::directory_iterator(dir.path() / "kept-aside")) kept = e.path();
  EXPECT_NE(forced.out.find(kept.string()), std::string::npos) << forced.out;
  i = 0;
  for (const char* suffix : {"", ".1", ".2", ".3", ".4", ".5"})
    EXPECT_EQ(engine::read_file(kept / (std::string("Vaultrix.json") + suffix)).value_or(""), before[i++]) << suffix;
}

TEST(PrefsCommand, AFailedBackupIsAWarningOnceTheValueIsSaved) {
  engine::testing::TempDir dir;
  ASSERT_EQ(prefs(dir.path(), "set Rank 3").rc, 0);
  std::filesystem::remove(dir.path() / "Vaultrix.json.3");
  // A directory with something in it cannot be replaced by a file of that name, so writing backup
  // .3 must fail while the others can succeed. The old backup is removed first because a directory
  // cannot be created over a file.
  std::filesystem::create_directories(dir.path() / "Vaultrix.json.3" / "in-the-way");
  Result r = prefs(dir.path(), "set Rank 4");
  EXPECT_EQ(r.rc, 0) << r.out;
  EXPECT_NE(r.out.find("Rank = 4 (saved"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("only the backups .1 .2 .4 .5 hold it too"), std::string::npos) << r.out;
  EXPECT_EQ(prefs(dir.path(), "get Rank").out, "4\n");
}

TEST(PrefsCommand, SetTakesPlainDecimalIntegersOnly) {
  engine::testing::TempDir dir;
  struct Case {
    const char* arg;
    const char* stored;  // nullptr: refused
  };
  // The accepted range is that of a 32-bit int: both ends are stored, and one step beyond either
  // is refused. The inner single quotes are for the shell, so that ' 7' reaches the program with
  // its space.
  const Case cases[] = {
      {"7", "7"},         {"-7", "-7"},        {"0", "0"},          {"2147483647", "2147483647"},
      {"-2147483648", "-2147483648"},          {"2147483648", nullptr}, {"-2147483649", nullptr},
      {"010", nullptr},   {"0x10", nullptr},   {"' 7'", nullptr},   {"'7 '", nullptr},
      {"''", nullptr},    {"+7", nullptr},     {"7.0", nullptr},    {"1e3", nullptr},
      {"99999999999999999999", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    // Puts a known value back before each case, so a refused one must still read 5 and not what an
    // earlier case stored.
    ASSERT_EQ(prefs(dir.path(), "set Rank 5").rc, 0);
    Result r = prefs(dir.path(), std::string("set Rank ") + c.arg);
    if (c.stored != nullptr) {
      EXPECT_EQ(r.rc, 0) << r.out;
      EXPECT_EQ(prefs(dir.path(), "get Rank").out, std::string(c.stored) + "\n");
    } else {
      EXPECT_NE(r.rc, 0) << r.out;
      EXPECT_NE(r.out.find("-2147483648 to 2147483647"), std::string::npos) << r.out;
      EXPECT_EQ(prefs(dir.path(), "get Rank").out, "5\n");
    }
  }
}

TEST(PrefsCommand, AnUnknownKeyNeedsForceAndHelpListsTheKnownOnes) {
  engine::testing::TempDir dir;
  Result help = prefs(dir.path(), "--help");
  EXPECT_EQ(help.rc, 0);
  for (const char* key : {"CurrentScore", "Rank", "HSGroup", "Mayhem", "Retro", "HardnessLevel"})
    EXPECT_NE(help.out.find(key), std::string::npos) << key << "\n" << help.out;

  Result typo = prefs(dir.path(), "set Rnak 3");
  EXPECT_NE(typo.rc, 0);
  EXPECT_NE(typo.out.find("--force"), std::string::npos) << typo.out;
  // The refusal must come before anything is written, so not even a first file may exist.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Vaultrix.json"));
  EXPECT_EQ(prefs(dir.path(), "set Rnak 3 --force").rc, 0);
  EXPECT_EQ(prefs(dir.path(), "get Rnak").out, "3\n");
}

TEST(PrefsCommand, ReadingCommandsWriteNothing) {
  engine::testing::TempDir dir;
  // The folder itself does not exist, so a reading command that merely created it would be caught.
  const auto missing = dir.path() / "not-yet";
  for (const char* args : {"dump", "get Rank"}) {
    Result r = prefs(missing, args);
    EXPECT_FALSE(std::filesystem::exists(missing)) << args << "\n" << r.out;
  }
  EXPECT_EQ(prefs(missing, "dump").rc, 0);
  ASSERT_EQ(prefs(dir.path(), "set Rank 3").rc, 0);
  std::vector<std::string> names;
  auto list = [&] {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted before the two lists are compared.
    std::sort(out.begin(), out.end());
    return out;
  };
  names = list();
  prefs(dir.path(), "dump");
  prefs(dir.path(), "get Rank");
  EXPECT_EQ(list(), names);
}

// Two writers at once: every save that reports success is still there at the end.
TEST(PrefsCommand, ParallelSetsNeverLoseAnAcknowledgedSave) {
  engine::testing::TempDir dir;
  // With 12 writers in each of 3 rounds there are 36 different keys, from K0_0 to K2_11. No writer
  // overwrites another's key, so a missing line means a lost save.
  constexpr int k_writers = 12;
  for (int round = 0; round < 3; ++round) {
    std::vector<std::thread> threads;
    // Sized in advance, so each thread writes to its own element and needs no lock.
    std::vector<Result> results(k_writers);
    for (int i = 0; i < k_writers; ++i)
      threads.emplace_back([&, i] {
        results[static_cast<std::size_t>(i)] =
            prefs(dir.path(), "set --force K" + std::to_string(round) + "_" + std::to_string(i) + " " + std::to_string(i));
      });
    for (auto& t : threads) t.join();
    Result dump = prefs(dir.path(), "dump");
    for (int i = 0; i < k_writers; ++i) {
      const Result& r = results[static_cast<std::size_t>(i)];
      std::string line = "K" + std::to_string(round) + "_" + std::to_string(i) + " = " + std::to_string(i) + "\n";
      // A writer may be turned away, but it must then say that nothing was changed. What fails the
      // test is a success whose line is missing from the dump.
      if (r.rc == 0) EXPECT_NE(dump.out.find(line), std::string::npos) << line << dump.out;
      else EXPECT_NE(r.out.find("nothing was changed"), std::string::npos) << r.out;
    }
  }
}

}  // namespace

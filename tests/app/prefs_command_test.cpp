// The `brinewake prefs` subcommand, run as players and support run it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/paths.h"
#include "engine/crypto/crypto.h"
#include "game/shell/store_settings.h"
#include "tests/support/harness.h"

namespace {

struct Result {
  int rc;
  std::string out;  // standard output and error together
};

Result prefs(const std::filesystem::path& dir, const std::string& args) {
  std::string cmd = "BRINEWAKE_DEVICE_ID=cli-test-device " + std::string(BRINEWAKE_APP_PATH) + " prefs " + args +
                    " --data-dir '" + dir.string() + "' 2>&1";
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
  EXPECT_EQ(prefs(dir.path(), "get HSGroup").rc, 1);

  Result dump = prefs(dir.path(), "dump");
  EXPECT_EQ(dump.rc, 0);
  const std::string main = (dir.path() / "Vaultrix.json").string();
  EXPECT_EQ(dump.out, "file: " + main + "\nsignature: holds\nMayhem = -1\nRank = 3\n");
  for (const Result& r : {first, get, dump}) expect_no_secret(r);
}

TEST(PrefsCommand, DumpShowsWhyAFileWasRefusedAndSetKeepsUnreadableFilesUnlessForced) {
  engine::testing::TempDir dir;
  ASSERT_EQ(prefs(dir.path(), "set Rank 3").rc, 0);
  std::vector<std::string> before;
  for (const char* suffix : {"", ".1", ".2", ".3", ".4", ".5"}) {
    auto p = dir.path() / (std::string("Vaultrix.json") + suffix);
    std::string b = engine::read_file(p).value();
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
  std::size_t i = 0;
  for (const char* suffix : {"", ".1", ".2", ".3", ".4", ".5"})
    EXPECT_EQ(engine::read_file(dir.path() / (std::string("Vaultrix.json") + suffix)).value(), before[i++]) << suffix;

  EXPECT_EQ(prefs(dir.path(), "set Rank 4 --force").rc, 0);
  EXPECT_EQ(prefs(dir.path(), "get Rank").out, "4\n");
}

}  // namespace

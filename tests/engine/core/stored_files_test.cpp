// Writing, keeping aside and locking the game's files, by several writers at once.
#include "engine/core/paths.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

// Each writer's bytes are 256 KiB of a single letter, 'a' to 'h', so a file made of parts from two
// writers, or cut short, equals no member of `contents`.
TEST(StoredFiles, WritersOfOneFileNeverShareATemporaryFileOrMixTheirBytes) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "needs several writing threads, which node cannot give a WebAssembly program; runs natively";
#endif
  engine::testing::TempDir dir;
  const fs::path file = dir.path() / "table.json";
  std::set<std::string> contents;
  for (char c = 'a'; c < 'a' + 8; ++c) contents.insert(std::string(256 * 1024, c));
  std::atomic<int> failed{0};
  std::vector<std::thread> writers;
  // The lambda binds a reference to the string inside the set; that is sound because the set is
  // not changed again and outlives the threads, which are joined below.
  for (const std::string& bytes : contents)
    writers.emplace_back([&, &bytes = bytes] {
      for (int i = 0; i < 20; ++i)
        if (!engine::write_file_atomic(file, bytes)) ++failed;
    });
  // A reader meanwhile only ever sees one writer's bytes, whole.
  std::atomic<bool> done{false};
  // A plain int is enough here: only the reader thread changes it, and it is looked at after the
  // join. `failed` is atomic because eight threads may add to it.
  int torn = 0;
  std::thread reader([&] {
    while (!done) {
      auto b = engine::read_file(file);
      // An empty result, as before the first write lands, is not counted as torn.
      if (b && contents.count(*b) == 0) ++torn;
    }
  });
  for (auto& w : writers) w.join();
  // Set only after the writers are joined, so the reader runs beside them to the last write.
  // Without it the reader's loop would never end and the join would hang.
  done = true;
  reader.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(contents.count(engine::read_file(file).value_or("")), 1u);
  // A temporary file left behind by any of the 160 writes would turn up in this listing.
  for (const auto& e : fs::directory_iterator(dir.path())) EXPECT_EQ(e.path(), file);
}

TEST(StoredFiles, KeepingAsideMovesWhatExistsIntoAFolderOfItsOwn) {
  engine::testing::TempDir dir;
  std::ofstream(dir.path() / "a") << "A";
  std::ofstream(dir.path() / "b") << "B";
  // The path that does not exist is passed over: the call still succeeds and the files on both
  // sides of it are moved.
  auto first = engine::keep_aside(dir.path(), {dir.path() / "a", dir.path() / "missing", dir.path() / "b"});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->parent_path(), dir.path() / "kept-aside");
  EXPECT_EQ(engine::read_file(*first / "a").value_or(""), "A");
  EXPECT_EQ(engine::read_file(*first / "b").value_or(""), "B");
  EXPECT_FALSE(fs::exists(dir.path() / "a"));
  // A second set in the same second gets a folder of its own.
  std::ofstream(dir.path() / "a") << "A2";
  auto second = engine::keep_aside(dir.path(), {dir.path() / "a"});
  ASSERT_TRUE(second);
  EXPECT_NE(*second, *first);
  EXPECT_EQ(engine::read_file(*second / "a").value_or(""), "A2");
  EXPECT_EQ(engine::read_file(*first / "a").value_or(""), "A");
}

TEST(StoredFiles, ALargeFileIsRefusedAndLongTextIsCutForTheLog) {
  engine::testing::TempDir dir;
  // One byte over the limit, the smallest size that has to be refused.
  std::ofstream(dir.path() / "big") << std::string(engine::k_max_stored_file_bytes + 1, 'x');
  engine::FileRead r = engine::read_file_limited(dir.path() / "big");
  EXPECT_EQ(r.status, engine::FileRead::too_large);
  EXPECT_TRUE(r.bytes.empty());
  // The size is still reported although no bytes are handed over.
  EXPECT_EQ(r.size, engine::k_max_stored_file_bytes + 1);
  EXPECT_EQ(engine::read_file_limited(dir.path() / "none").status, engine::FileRead::missing);
  // A folder exists but cannot be read as a file, which is told apart from a missing one.
  EXPECT_EQ(engine::read_file_limited(dir.path()).status, engine::FileRead::unreadable);

  std::string cut = engine::cut_for_log(std::string(1000, 'y'));
  EXPECT_LT(cut.size(), 400u);
  EXPECT_NE(cut.find("1000 bytes"), std::string::npos);
  // Never in the middle of a character.
  std::string accents;
  for (int i = 0; i < 400; ++i) accents += "\xc3\xa9";
  std::string cut_accents = engine::cut_for_log(accents);
  // Each character here takes two bytes, so a cut between characters puts the dots at an even
  // offset. If there were no dots at all, find() would give npos, which is odd, and the check
  // would fail too.
  EXPECT_EQ(cut_accents.find("...") % 2, 0u) << cut_accents;
}

TEST(StoredFiles, OneProcessAtATimeHoldsAFolderUntilItEndsHoweverItEnds) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "needs a second process, which node cannot give a WebAssembly program; runs natively";
#endif
  engine::testing::TempDir dir;
  // The child reports through this pipe once it has tried to take the lock, so the parent needs no
  // sleep to guess when.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    engine::FolderLock lock = engine::FolderLock::take(dir.path(), "the game");
    char ok = lock.held() ? 1 : 0;
    (void)!::write(ready[1], &ok, 1);
    // The child must stay here holding the lock; going on would run the rest of the test in a
    // second process.
    for (;;) ::pause();
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  engine::FolderLock refused = engine::FolderLock::take(dir.path(), "prefs set", 0.1);
  EXPECT_FALSE(refused.held());
  // Being refused because somebody else holds the folder is not an error: the error text stays
  // empty and holder() says who it is.
  EXPECT_TRUE(refused.error().empty()) << refused.error();
  EXPECT_EQ(refused.holder(), "the game (pid " + std::to_string(child) + ")");
  // Killed, the holder lets go: nothing stale is left to clear by hand.
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // waitpid has already seen the child end, so this does not race with its death.
  engine::FolderLock taken = engine::FolderLock::take(dir.path(), "prefs set");
  EXPECT_TRUE(taken.held());
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace

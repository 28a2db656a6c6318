// The default store: one SQLite file in WAL mode. A commit returns once it is on disk
// (synchronous=FULL), so a post answered "done" survives a crash of the service or the machine.
// Checkpoints run on a second connection in the background, so that their extra syncs never
// hold up a commit, and the log is rewritten in place rather than grown (cheaper to sync).
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "server/store/store.h"

namespace scores {

namespace {

// Owns one prepared statement. If preparing fails, s_ stays null, the object tests false, and
// finalizing the null pointer does nothing.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql, std::string& error) {
    if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) error = sqlite3_errmsg(db);
  }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return s_; }
  explicit operator bool() const { return s_ != nullptr; }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// Uses one connection for commits and reads, serialized by m_, and a second one that belongs to
// the checkpoint thread alone. It inherits watch(), which returns at once, and tops(), which calls
// top() group by group.
class SqliteStore final : public Store {
 public:
  SqliteStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  ~SqliteStore() override {
    {
      std::lock_guard lock(cp_m_);
      cp_stop_ = true;
    }
    cp_cv_.notify_all();
    if (checkpointer_.joinable()) checkpointer_.join();
    // Statements must be finalized before the close: sqlite3_close refuses a connection that still
    // has some, and it would stay open.
    insert_.reset();
    select_.reset();
    sqlite3_close(db_);
  }

  void start_checkpoints() {
    checkpointer_ = std::thread([this] {
      sqlite3* cp = nullptr;
      if (sqlite3_open_v2(path_.c_str(), &cp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, so it is closed here too. The
        // thread then ends and no background checkpoints run.
        sqlite3_close(cp);
        return;
      }
      sqlite3_busy_timeout(cp, 100);
      std::unique_lock lock(cp_m_);
      while (!cp_stop_) {
        // There is no predicate because an early wake merely brings the next checkpoint forward. A
        // stop that arrives during this wait still gets one last checkpoint before the loop ends.
        cp_cv_.wait_for(lock, std::chrono::milliseconds(500));
        // Released during the checkpoint so that the destructor can set cp_stop_ without waiting
        // for disk work. A stop set meanwhile is seen by the loop's test, even though its
        // notification found nobody waiting.
        lock.unlock();
        sqlite3_wal_checkpoint_v2(cp, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
      }
      sqlite3_close(cp);
    });
  }

  bool prepare(std::string& error) {
    // Automatic checkpoints are turned off on this connection, which leaves them to the background
    // thread. The size limit is 64 MiB (64 * 1024 * 1024 bytes). The index has the same order as
    // the query in select_, so a group's best rows can be read without sorting.
    const char* schema =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "PRAGMA wal_autocheckpoint=0;"
        "PRAGMA journal_size_limit=67108864;"
        "CREATE TABLE IF NOT EXISTS scores ("
        "  id INTEGER PRIMARY KEY,"
        "  grp INTEGER NOT NULL,"
        "  name TEXT NOT NULL,"
        "  score INTEGER NOT NULL,"
        "  rank INTEGER NOT NULL,"
        "  posted_at INTEGER NOT NULL DEFAULT (strftime('%s','now')));"
        "CREATE INDEX IF NOT EXISTS scores_by_group ON scores (grp, score DESC, id);";
    if (!exec(schema, error)) return false;
    // Both statements name the scores table, so they can be compiled only after the schema has
    // run.
    insert_ = std::make_unique<Statement>(db_, "INSERT INTO scores (grp, name, score, rank) VALUES (?1, ?2, ?3, ?4)", error);
    select_ = std::make_unique<Statement>(
        db_, "SELECT name, score, rank FROM scores WHERE grp = ?1 ORDER BY score DESC, id ASC LIMIT ?2", error);
    return *insert_ && *select_;
  }

  std::string name() const override { return "sqlite"; }

  bool commit(const std::vector<Post>& posts, std::string& error) override {
    std::lock_guard lock(m_);
    // Takes the write lock up front, so waiting for another writer happens here, before a row has
    // been inserted.
    if (!exec("BEGIN IMMEDIATE", error)) return false;
    for (const Post& p : posts) {
      sqlite3_stmt* s = insert_->get();
      // A statement that has been stepped must be reset before it accepts new bindings.
      sqlite3_reset(s);
      sqlite3_bind_int(s, 1, p.grp);
      sqlite3_bind_text(s, 2, p.name.data(), static_cast<int>(p.name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(s, 3, p.score);
      sqlite3_bind_int(s, 4, p.rank);
      if (sqlite3_step(s) != SQLITE_DONE) {
        error = sqlite3_errmsg(db_);
        // The rollback gets its own string so that error keeps the reason the insert failed.
        std::string ignored;
        exec("ROLLBACK", ignored);
        return false;
      }
    }
    if (!exec("COMMIT", error)) {
      std::string ignored;
      // A failed COMMIT can leave the transaction open, and the next BEGIN on this connection
      // would then fail.
      exec("ROLLBACK", ignored);
      return false;
    }
    return true;
  }

  bool top(int grp, int limit, std::vector<Entry>& out, std::string& error) override {
    std::lock_guard lock(m_);
    out.clear();
    sqlite3_stmt* s = select_->get();
    sqlite3_reset(s);
    sqlite3_bind_int(s, 1, grp);
    sqlite3_bind_int(s, 2, limit);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      out.push_back({text != nullptr ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, 0))) : std::string(),
                     sqlite3_column_int(s, 1), sqlite3_column_int(s, 2)});
    }
    // Rows read before a failure stay in out, so a caller must go by the return value and not by
    // what out holds.
    if (rc != SQLITE_DONE) {
      error = sqlite3_errmsg(db_);
      return false;
    }
    return true;
  }

 private:
  bool exec(const char* sql, std::string& error) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    error = msg != nullptr ? msg : "sqlite error";
    sqlite3_free(msg);
    return false;
  }

  std::mutex m_;
  sqlite3* db_;
  std::string path_;
  std::mutex cp_m_;
  std::condition_variable cp_cv_;
  bool cp_stop_ = false;
  std::thread checkpointer_;
  std::unique_ptr<Statement> insert_, select_;
};

}  // namespace

std::unique_ptr<Store> open_sqlite_store(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    error = "cannot open " + path + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 5000);
  auto store = std::make_unique<SqliteStore>(db, path);
  // On failure the store's destructor closes db. The checkpoint thread starts only after this
  // succeeds, because it opens the file without the create flag.
  if (!store->prepare(error)) {
    error = path + ": " + error;
    return nullptr;
  }
  store->start_checkpoints();
  return store;
}

}  // namespace scores

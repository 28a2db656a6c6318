// The default store: one SQLite file in WAL mode. A commit returns once it is on disk
// (synchronous=FULL), so a post answered "done" survives a crash of the service or the machine.
#include <sqlite3.h>

#include <mutex>

#include "server/store/store.h"

namespace scores {

namespace {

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

class SqliteStore final : public Store {
 public:
  explicit SqliteStore(sqlite3* db) : db_(db) {}
  ~SqliteStore() override {
    insert_.reset();
    select_.reset();
    sqlite3_close(db_);
  }

  bool prepare(std::string& error) {
    const char* schema =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS scores ("
        "  id INTEGER PRIMARY KEY,"
        "  grp INTEGER NOT NULL,"
        "  name TEXT NOT NULL,"
        "  score INTEGER NOT NULL,"
        "  rank INTEGER NOT NULL,"
        "  posted_at INTEGER NOT NULL DEFAULT (strftime('%s','now')));"
        "CREATE INDEX IF NOT EXISTS scores_by_group ON scores (grp, score DESC, id);";
    if (!exec(schema, error)) return false;
    insert_ = std::make_unique<Statement>(db_, "INSERT INTO scores (grp, name, score, rank) VALUES (?1, ?2, ?3, ?4)", error);
    select_ = std::make_unique<Statement>(
        db_, "SELECT name, score, rank FROM scores WHERE grp = ?1 ORDER BY score DESC, id ASC LIMIT ?2", error);
    return *insert_ && *select_;
  }

  std::string name() const override { return "sqlite"; }

  bool commit(const std::vector<Post>& posts, std::string& error) override {
    std::lock_guard lock(m_);
    if (!exec("BEGIN IMMEDIATE", error)) return false;
    for (const Post& p : posts) {
      sqlite3_stmt* s = insert_->get();
      sqlite3_reset(s);
      sqlite3_bind_int(s, 1, p.grp);
      sqlite3_bind_text(s, 2, p.name.data(), static_cast<int>(p.name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(s, 3, p.score);
      sqlite3_bind_int(s, 4, p.rank);
      if (sqlite3_step(s) != SQLITE_DONE) {
        error = sqlite3_errmsg(db_);
        std::string ignored;
        exec("ROLLBACK", ignored);
        return false;
      }
    }
    if (!exec("COMMIT", error)) {
      std::string ignored;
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
  auto store = std::make_unique<SqliteStore>(db);
  if (!store->prepare(error)) {
    error = path + ": " + error;
    return nullptr;
  }
  return store;
}

}  // namespace scores

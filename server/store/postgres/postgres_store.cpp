// PostgreSQL through libpq, for more than one service instance on one database. The schema is made
// on start; commits hold a connection from a small pool; every commit notifies the channel
// "brinewake_scores" with the groups it changed, so the other instances refresh their tables.
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>

#include <condition_variable>
#include <mutex>

#include "server/store/store.h"

namespace scores {

namespace {

// At most this many top, tops and commit calls use the database at once; a further one waits in
// Lease. watch() opens one more connection of its own.
constexpr int k_pool_size = 4;
// WITH ORDINALITY numbers the requested groups so that rows come back in request order, and the
// LATERAL part applies the limit of 100 to each group separately. Equal scores are ordered by id,
// the lower first. A group without scores yields no row.
constexpr const char* k_tops =
    "SELECT g, t.name, t.score, t.rank FROM unnest($1::int[]) WITH ORDINALITY AS q(g, o),"
    " LATERAL (SELECT name, score, rank, id FROM scores WHERE grp = q.g ORDER BY score DESC, id ASC LIMIT 100) AS t"
    " ORDER BY q.o, t.score DESC, t.id ASC";
// DISTINCT sends one notification per changed group: three posts to group 7 and one to group 9
// give two. PostgreSQL delivers them only when the transaction commits, so a listener that reads
// the table then finds the new rows. The statement ends in a SELECT and so returns rows, which
// ok() accepts as success.
constexpr const char* k_insert =
    "WITH added AS ("
    "  INSERT INTO scores (grp, name, score, rank)"
    "  SELECT * FROM unnest($1::int[], $2::text[], $3::int[], $4::int[]) RETURNING grp)"
    "SELECT pg_notify('brinewake_scores', g::text) FROM (SELECT DISTINCT grp AS g FROM added) AS changed";

// Owns one PGresult and clears it on each way out of a scope. A null result is fine: libpq reports
// it as a fatal error and PQclear ignores it.
struct Result {
  PGresult* r;
  explicit Result(PGresult* res) : r(res) {}
  ~Result() { PQclear(r); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  ExecStatusType status() const { return PQresultStatus(r); }
};

// Takes ownership of raw, so callers pass the result of a libpq call straight in and must not
// clear it. error is changed only on failure.
bool ok(PGconn* c, PGresult* raw, std::string& error) {
  Result r(raw);
  if (r.status() == PGRES_COMMAND_OK || r.status() == PGRES_TUPLES_OK) return true;
  error = PQerrorMessage(c);
  while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
  return false;
}

PGconn* connect(const std::string& conninfo, std::string& error) {
  PGconn* c = PQconnectdb(conninfo.c_str());
  // libpq normally returns a connection object even when connecting failed. The message belongs to
  // that object, so it is copied before PQfinish frees it.
  if (PQstatus(c) != CONNECTION_OK) {
    error = PQerrorMessage(c);
    while (!error.empty() && error.back() == '\n') error.pop_back();
    PQfinish(c);
    return nullptr;
  }
  return c;
}

// m_ guards idle_ and pids_. A connection is taken out of idle_ while a Lease holds it, so two
// threads never use the same one. The destructor closes only what is in idle_, so no Lease may be
// alive by then.
class PostgresStore final : public Store {
 public:
  explicit PostgresStore(std::string conninfo) : conninfo_(std::move(conninfo)) {}
  ~PostgresStore() override {
    for (PGconn* c : idle_) PQfinish(c);
  }

  // Runs before the store is handed out, so it touches the pool without the lock. If a later step
  // fails, the connections already in idle_ are closed by the destructor.
  bool open(std::string& error) {
    for (int i = 0; i < k_pool_size; ++i) {
      PGconn* c = connect(conninfo_, error);
      if (c == nullptr) return false;
      idle_.push_back(c);
      pids_.push_back(PQbackendPID(c));
    }
    PGconn* c = idle_.front();
    // Several instances may start at once: one makes the schema while the others wait.
    const char* schema =
        "SET client_min_messages TO warning;"
        "SELECT pg_advisory_lock(7150413);"
        "CREATE TABLE IF NOT EXISTS scores ("
        "  id BIGSERIAL PRIMARY KEY,"
        "  grp INTEGER NOT NULL,"
        "  name TEXT NOT NULL,"
        "  score INTEGER NOT NULL,"
        "  rank INTEGER NOT NULL,"
        "  posted_at TIMESTAMPTZ NOT NULL DEFAULT now());"
        "CREATE INDEX IF NOT EXISTS scores_by_group ON scores (grp, score DESC, id);"
        "SELECT pg_advisory_unlock(7150413);";
    if (!ok(c, PQexec(c, schema), error)) return false;
    // Prepared statements belong to a single connection, so each one in the pool needs all three.
    // Lease prepares the same three after a reset; a change to a name or its SQL must be made in
    // both places.
    for (PGconn* p : idle_) {
      if (!ok(p, PQprepare(p, "insert", k_insert, 4, nullptr), error))
        return false;
      if (!ok(p, PQprepare(p, "top", "SELECT name, score, rank FROM scores WHERE grp = $1::int ORDER BY score DESC, id ASC LIMIT $2::int", 2, nullptr), error))
        return false;
      if (!ok(p, PQprepare(p, "tops", k_tops, 1, nullptr), error)) return false;
    }
    return true;
  }

  std::string name() const override { return "postgresql"; }
  // out[i] holds the entries of groups[i] and stays empty if that group has no scores. A group
  // must not be listed twice, because find() would put both copies of its rows into the first
  // slot. On a failed query out is left as it was.
  bool tops(const std::vector<int>& groups, std::vector<std::vector<Entry>>& out, std::string& error) override {
    std::string list = "{";
    for (std::size_t i = 0; i < groups.size(); ++i) list += (i == 0 ? "" : ",") + std::to_string(groups[i]);
    list += "}";
    const char* values[1] = {list.c_str()};
    Lease c(*this);
    Result r(PQexecPrepared(c.get(), "tops", 1, values, nullptr, nullptr, 0));
    if (r.status() != PGRES_TUPLES_OK) {
      error = PQerrorMessage(c.get());
      return false;
    }
    out.assign(groups.size(), {});
    for (int i = 0; i < PQntuples(r.r); ++i) {
      int g = std::atoi(PQgetvalue(r.r, i, 0));
      auto at = std::find(groups.begin(), groups.end(), g);
      if (at == groups.end()) continue;
      out[static_cast<std::size_t>(at - groups.begin())].push_back(
          {PQgetvalue(r.r, i, 1), std::atoi(PQgetvalue(r.r, i, 2)), std::atoi(PQgetvalue(r.r, i, 3))});
    }
    return true;
  }

  // One statement, so one round trip and one transaction: the posts go in as four arrays (still
  // bound parameters, never SQL text), and each changed group is notified.
  bool commit(const std::vector<Post>& posts, std::string& error) override {
    std::string grps = "{", names = "{", scores = "{", ranks = "{";
    for (std::size_t i = 0; i < posts.size(); ++i) {
      const Post& p = posts[i];
      const char* sep = i == 0 ? "" : ",";
      grps += sep + std::to_string(p.grp);
      scores += sep + std::to_string(p.score);
      ranks += sep + std::to_string(p.rank);
      names += sep;
      // Names are always quoted, so commas, braces, an empty name or the word NULL remain plain
      // text in the array. Inside the quotes only the quote and the backslash need a backslash:
      // a"b is sent as "a\"b".
      names += '"';
      for (char ch : p.name) {
        if (ch == '"' || ch == '\\') names += '\\';
        names += ch;
      }
      names += '"';
    }
    grps += '}', names += '}', scores += '}', ranks += '}';
    const char* values[4] = {grps.c_str(), names.c_str(), scores.c_str(), ranks.c_str()};
    Lease c(*this);
    // The error text is read from the connection before c is destroyed, while no other thread can
    // borrow it.
    return ok(c.get(), PQexecPrepared(c.get(), "insert", 4, values, nullptr, nullptr, 0), error);
  }

  bool top(int grp, int limit, std::vector<Entry>& out, std::string& error) override {
    Lease c(*this);
    std::string g = std::to_string(grp), l = std::to_string(limit);
    const char* values[2] = {g.c_str(), l.c_str()};
    Result r(PQexecPrepared(c.get(), "top", 2, values, nullptr, nullptr, 0));
    if (r.status() != PGRES_TUPLES_OK) {
      error = PQerrorMessage(c.get());
      return false;
    }
    out.clear();
    for (int i = 0; i < PQntuples(r.r); ++i)
      out.push_back({PQgetvalue(r.r, i, 0), std::atoi(PQgetvalue(r.r, i, 1)), std::atoi(PQgetvalue(r.r, i, 2))});
    return true;
  }

  // Blocks its caller until stop is set. It uses its own connection because LISTEN belongs to one
  // session, and a pooled one would be missing from the pool for good. stop is seen after a wait
  // of at most 200 ms when connected, or 500 ms after a failed attempt, plus the time spent
  // connecting or in changed().
  void watch(const std::function<void(const std::vector<int>&)>& changed, const std::atomic<bool>& stop) override {
    std::vector<int> groups;
    std::string error;
    PGconn* c = nullptr;
    while (!stop) {
      if (c == nullptr || PQstatus(c) != CONNECTION_OK) {
        if (c != nullptr) PQfinish(c);
        c = connect(conninfo_, error);
        if (c == nullptr || !ok(c, PQexec(c, "LISTEN brinewake_scores"), error)) {
          if (c != nullptr) PQfinish(c);
          c = nullptr;
          // With a count of zero, poll() watches nothing and is simply a pause before the next
          // attempt.
          pollfd none{};
          ::poll(&none, 0, 500);
          continue;
        }
        // Whatever was committed while nobody listened (at start, or while the connection was
        // down) is read once now.
        groups.clear();
        // LISTEN is already active at this point, so a commit made during this full read is
        // notified as well. Reading first and listening afterwards would leave a gap in which a
        // change is missed.
        for (int g = 0; g < k_groups; ++g) groups.push_back(g);
        changed(groups);
      }
      pollfd p{PQsocket(c), POLLIN, 0};
      ::poll(&p, 1, 200);
      // Also called after a timeout. If the connection was lost, this is where libpq notices, and
      // the status check at the top of the loop then reconnects.
      PQconsumeInput(c);
      groups.clear();
      // Drains the whole queue before reporting, and merges repeats: notifications for 7, 7 and 9
      // lead to one call with 7 and 9.
      while (PGnotify* n = PQnotifies(c)) {
        // This instance's own commits are in its tables already.
        int g = std::atoi(n->extra);
        if (!own_backend(n->be_pid) && std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
        PQfreemem(n);
      }
      if (!groups.empty()) changed(groups);
    }
    if (c != nullptr) PQfinish(c);
  }

 private:
  // A connection borrowed from the pool; a broken one is replaced on return.
  class Lease {
   public:
    // Waits without a time limit for a free connection. A thread that holds a Lease must not take
    // a second one, or threads that each hold one could wait for each other forever.
    explicit Lease(PostgresStore& s) : s_(s) {
      std::unique_lock lock(s_.m_);
      s_.cv_.wait(lock, [&] { return !s_.idle_.empty(); });
      c_ = s_.idle_.back();
      s_.idle_.pop_back();
      pid_ = PQbackendPID(c_);
    }
    ~Lease() {
      // A reset opens a new session, which has none of the prepared statements. This runs before
      // the lock is taken, so other threads are not held up by the network. If it fails, the
      // connection still returns to the pool, and a later Lease tries again on its own return.
      if (PQstatus(c_) != CONNECTION_OK) {
        PQreset(c_);
        std::string ignored;
        ok(c_, PQprepare(c_, "insert", k_insert, 4, nullptr), ignored);
        ok(c_, PQprepare(c_, "top", "SELECT name, score, rank FROM scores WHERE grp = $1::int ORDER BY score DESC, id ASC LIMIT $2::int", 2, nullptr), ignored);
        ok(c_, PQprepare(c_, "tops", k_tops, 1, nullptr), ignored);
      }
      std::lock_guard lock(s_.m_);
      // A new session has a new process id. It is recorded before the connection can be borrowed
      // again, so that watch() recognises its next commits as this instance's own.
      if (PQbackendPID(c_) != pid_) std::replace(s_.pids_.begin(), s_.pids_.end(), pid_, PQbackendPID(c_));
      s_.idle_.push_back(c_);
      s_.cv_.notify_one();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PGconn* get() const { return c_; }

   private:
    PostgresStore& s_;
    PGconn* c_;
    int pid_ = 0;
  };

  bool own_backend(int pid) {
    std::lock_guard lock(m_);
    return std::find(pids_.begin(), pids_.end(), pid) != pids_.end();
  }

  std::string conninfo_;
  std::vector<int> pids_;  // backend process ids of the pool's connections
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<PGconn*> idle_;
};

}  // namespace

// Returns null with the reason in error when the database cannot be reached or prepared; the
// half-open store is destroyed on the way out.
std::unique_ptr<Store> open_postgres_store(const std::string& conninfo, std::string& error) {
  auto store = std::make_unique<PostgresStore>(conninfo);
  if (!store->open(error)) return nullptr;
  return store;
}

}  // namespace scores

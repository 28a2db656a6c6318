// Where posted scores are kept. One interface, two back ends: SQLite in one file (the default) and
// PostgreSQL for operators who run several service instances on one database.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scores {

inline constexpr int k_groups = 100;
inline constexpr int k_table_rows = 100;

struct Post {
  int grp = 0;
  std::string name;
  int score = 0;
  int rank = 0;
};

struct Entry {
  std::string name;
  int score = 0;
  int rank = 0;
};

class Store {
 public:
  virtual ~Store() = default;
  virtual std::string name() const = 0;
  // Writes every post in one transaction; true once the commit is durable. On false nothing of
  // the batch was stored and `error` says why.
  virtual bool commit(const std::vector<Post>& posts, std::string& error) = 0;
  // A group's best `limit` entries, best first; equal scores in the order they were posted.
  virtual bool top(int grp, int limit, std::vector<Entry>& out, std::string& error) = 0;
  // Several groups' tables at once (one round trip where the back end can).
  virtual bool tops(const std::vector<int>& groups, std::vector<std::vector<Entry>>& out, std::string& error) {
    out.assign(groups.size(), {});
    for (std::size_t i = 0; i < groups.size(); ++i)
      if (!top(groups[i], k_table_rows, out[i], error)) return false;
    return true;
  }
  // Calls `changed` with the groups other instances have written to, until `stop` is set.
  // Back ends that only one instance can use return at once.
  virtual void watch(const std::function<void(const std::vector<int>& groups)>& /*changed*/, const std::atomic<bool>& /*stop*/) {}
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://..."). Empty, with the reason, on failure.
std::unique_ptr<Store> open_store(const std::string& db, std::string& error);

std::unique_ptr<Store> open_sqlite_store(const std::string& path, std::string& error);
std::unique_ptr<Store> open_postgres_store(const std::string& conninfo, std::string& error);

}  // namespace scores

// The service's tables: every group's best 100 kept in memory (so a table download never touches
// the database) over a store that posts are committed to in groups. Many posts share one
// transaction, and each poster is told "stored" only after that transaction is durable.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/store/store.h"

namespace scores {

struct ScoreboardDesc {
  std::size_t max_batch = 2000;
  // Told the time each commit took and how many posts it carried.
  std::function<void(double seconds, std::size_t posts, bool ok)> on_commit;
};

class Scoreboard {
 public:
  Scoreboard(std::unique_ptr<Store> store, ScoreboardDesc desc = {});
  ~Scoreboard();
  Scoreboard(const Scoreboard&) = delete;
  Scoreboard& operator=(const Scoreboard&) = delete;

  // Reads every group's table from the store and starts the committer. False with the reason
  // when the store cannot be read.
  bool start(std::string& error);
  // Commits what is queued, refuses what comes after, and stops the committer.
  void stop();

  enum class Outcome { Stored, Failed, Closed };
  // Blocks the calling (request) thread until the post's transaction is durable or has failed.
  Outcome post(Post p);

  // The reply for a table download: rows "name TAB score TAB rank NEWLINE", best first, or
  // "Empty". Served from memory.
  std::string table_reply(int grp, int limit) const;
  std::vector<Entry> table(int grp) const;
  // Entries per group, for the leaderboard's front page.
  std::array<int, k_groups> counts() const;
  const Store& store() const { return *store_; }

 private:
  struct Waiter {
    Post post;
    Outcome outcome = Outcome::Failed;
    bool finished = false;
  };
  struct Group {
    std::vector<Entry> top;
    std::string reply;  // the full 100-row reply, rebuilt on each change
  };

  void run();
  void refresh(const std::vector<int>& groups);
  void rebuild(Group& g);
  void merge(const std::vector<Waiter*>& batch);

  std::unique_ptr<Store> store_;
  ScoreboardDesc desc_;

  mutable std::shared_mutex tables_m_;
  // Held across a read of the store and its application, and across a commit and its merge, so
  // that the tables in memory follow the store's order.
  std::mutex refresh_m_;
  std::array<Group, k_groups> groups_;

  std::mutex queue_m_;
  std::condition_variable queue_cv_, done_cv_;
  std::vector<Waiter*> queue_;
  bool closing_ = false;
  bool running_ = false;
  std::thread committer_;
  std::thread watcher_;
  std::atomic<bool> stop_watch_{false};
};

}  // namespace scores

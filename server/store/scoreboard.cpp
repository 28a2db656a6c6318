/*
 * Keeps a ranked table per group in memory and answers reads from it, while new posts reach the
 * store through one committer thread. post() queues a pointer to its own waiter and sleeps; run()
 * takes a batch, commits it in one transaction, merges it into the tables and then wakes the
 * posters. A second thread lets the store report changed groups, whose tables refresh() replaces
 * whole. queue_m_ guards the queue and the running flags, tables_m_ the tables, and refresh_m_ is
 * taken before tables_m_ when both are needed. Until start() has succeeded, post() answers Closed.
 */
#include "server/store/scoreboard.h"

#include <algorithm>
#include <set>

namespace scores {

Scoreboard::Scoreboard(std::unique_ptr<Store> store, ScoreboardDesc desc) : store_(std::move(store)), desc_(std::move(desc)) {}

Scoreboard::~Scoreboard() { stop(); }

bool Scoreboard::start(std::string& error) {
  for (int g = 0; g < k_groups; ++g) {
    std::vector<Entry> top;
    if (!store_->top(g, k_table_rows, top, error)) return false;
    std::unique_lock lock(tables_m_);
    groups_[g].top = std::move(top);
    rebuild(groups_[g]);
  }
  {
    std::lock_guard lock(queue_m_);
    running_ = true;
    closing_ = false;
  }
  // One committer: while it commits, the posts that arrive queue up for the next group.
  committer_ = std::thread([this] { run(); });
  watcher_ = std::thread([this] { store_->watch([this](const std::vector<int>& groups) { refresh(groups); }, stop_watch_); });
  return true;
}

void Scoreboard::stop() {
  {
    std::lock_guard lock(queue_m_);
    // The destructor calls stop() too, so a second call, or one after a failed start, has to end
    // here.
    if (!running_) return;
    closing_ = true;
  }
  queue_cv_.notify_all();
  if (committer_.joinable()) committer_.join();
  stop_watch_ = true;
  if (watcher_.joinable()) watcher_.join();
  std::lock_guard lock(queue_m_);
  running_ = false;
}

Scoreboard::Outcome Scoreboard::post(Post p) {
  // The waiter lives in this stack frame and the queue holds a bare pointer to it, so after the
  // push this function must not return before finished is true.
  Waiter w{std::move(p)};
  std::unique_lock lock(queue_m_);
  if (closing_ || !running_) return Outcome::Closed;
  queue_.push_back(&w);
  queue_cv_.notify_one();
  done_cv_.wait(lock, [&] { return w.finished; });
  return w.outcome;
}

void Scoreboard::run() {
  std::vector<Waiter*> batch;
  std::vector<Post> posts;
  for (;;) {
    {
      std::unique_lock lock(queue_m_);
      queue_cv_.wait(lock, [&] { return closing_ || !queue_.empty(); });
      if (queue_.empty()) return;  // closing, and everything queued has been answered
      std::size_t n = std::min(queue_.size(), desc_.max_batch);
      batch.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    }
    posts.clear();
    // Copied, not moved, because merge() reads the same waiters' posts after the commit.
    for (Waiter* w : batch) posts.push_back(w->post);
    std::string error;
    bool ok;
    double seconds;
    {
      // A refresh read from the store can then never fall between a commit and its merge, where
      // it would either miss the batch or count it twice.
      std::lock_guard order(refresh_m_);
      auto t0 = std::chrono::steady_clock::now();
      ok = store_->commit(posts, error);
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (ok) merge(batch);
    }
    if (desc_.on_commit) desc_.on_commit(seconds, posts.size(), ok);
    {
      // post() tests finished under this mutex. Once it is released a poster may return and its
      // waiter is gone, so the batch's pointers must not be followed after this block.
      std::lock_guard lock(queue_m_);
      for (Waiter* w : batch) {
        w->outcome = ok ? Outcome::Stored : Outcome::Failed;
        w->finished = true;
      }
    }
    done_cv_.notify_all();
  }
}

void Scoreboard::merge(const std::vector<Waiter*>& batch) {
  std::set<int> changed;
  std::unique_lock lock(tables_m_);
  for (const Waiter* w : batch) {
    const Post& p = w->post;
    auto& top = groups_[p.grp].top;
    // After every entry with the same score: the earlier post keeps the higher place.
    auto at = std::upper_bound(top.begin(), top.end(), p.score, [](int s, const Entry& e) { return s > e.score; });
    if (at - top.begin() >= k_table_rows) continue;
    top.insert(at, Entry{p.name, p.score, p.rank});
    if (top.size() > static_cast<std::size_t>(k_table_rows)) top.pop_back();
    changed.insert(p.grp);
  }
  for (int g : changed) rebuild(groups_[g]);
}

void Scoreboard::refresh(const std::vector<int>& groups) {
  // One group number out of range drops the whole notice before the store is read.
  for (int g : groups)
    if (g < 0 || g >= k_groups) return;
  std::lock_guard order(refresh_m_);
  std::vector<std::vector<Entry>> tops;
  std::string error;
  if (!store_->tops(groups, tops, error)) return;
  std::unique_lock lock(tables_m_);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    groups_[groups[i]].top = std::move(tops[i]);
    rebuild(groups_[groups[i]]);
  }
}

void Scoreboard::rebuild(Group& g) {
  g.reply.clear();
  for (const Entry& e : g.top) {
    g.reply += e.name;
    g.reply += '\t';
    g.reply += std::to_string(e.score);
    g.reply += '\t';
    g.reply += std::to_string(e.rank);
    g.reply += '\n';
  }
}

std::string Scoreboard::table_reply(int grp, int limit) const {
  std::shared_lock lock(tables_m_);
  const Group& g = groups_.at(static_cast<std::size_t>(grp));
  if (g.top.empty()) return "Empty";
  if (limit >= static_cast<int>(g.top.size())) return g.reply;
  // Cut the full reply after `limit` rows.
  std::size_t end = 0;
  // Each pass moves end just past the next newline. With rows of 6 characters and a limit of 2 it
  // goes 0, 6, 12, and the first 12 characters are returned.
  for (int i = 0; i < limit; ++i) end = g.reply.find('\n', end) + 1;
  return g.reply.substr(0, end);
}

std::vector<Entry> Scoreboard::table(int grp) const {
  std::shared_lock lock(tables_m_);
  return groups_.at(static_cast<std::size_t>(grp)).top;
}

std::array<int, k_groups> Scoreboard::counts() const {
  std::array<int, k_groups> out{};
  std::shared_lock lock(tables_m_);
  for (int g = 0; g < k_groups; ++g) out[g] = static_cast<int>(groups_[g].top.size());
  return out;
}

}  // namespace scores

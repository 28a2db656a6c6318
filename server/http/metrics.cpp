/*
 * Counts requests, refusals and commits and renders them as one page of metrics text. The maps
 * keyed by path or reason are used under m_, because a new key changes their structure, while the
 * single counters and the histogram cells are atomics that commit and post_accepted raise without
 * the lock. text therefore reads those atomics one by one, and a page made during a commit may
 * show some of its counters raised and others not yet.
 */
#include "server/http/metrics.h"

#include <cstdio>

namespace scores {

// Buckets are cumulative: 0.003 s raises those from 0.005 up and leaves the first three alone. A
// time equal to a bound counts within it, and 7 s raises no bucket, only count_.
void Histogram::observe(double seconds) {
  for (std::size_t i = 0; i < k_bounds.size(); ++i)
    if (seconds <= k_bounds[i]) ++buckets_[i];
  ++count_;
  // The sum is kept in whole microseconds so that it can be an integer atomic; any fraction of a
  // microsecond is cut off.
  sum_us_ += static_cast<long long>(seconds * 1e6);
}

// labels is empty or a ready list without braces. With path="/" a bucket line carries
// {path="/",le="0.005"}; with none, just {le="0.005"}.
void Histogram::write(std::string& out, const std::string& name, const std::string& labels) const {
  std::string sep = labels.empty() ? "" : ",";
  char buf[64];
  for (std::size_t i = 0; i < k_bounds.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%g", k_bounds[i]);
    out += name + "_bucket{" + labels + sep + "le=\"" + buf + "\"} " + std::to_string(buckets_[i].load()) + "\n";
  }
  // The +Inf bucket must hold every observation, so it is written from count_.
  out += name + "_bucket{" + labels + sep + "le=\"+Inf\"} " + std::to_string(count_.load()) + "\n";
  std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(sum_us_.load()) / 1e6);
  out += name + "_sum" + (labels.empty() ? "" : "{" + labels + "}") + " " + buf + "\n";
  out += name + "_count" + (labels.empty() ? "" : "{" + labels + "}") + " " + std::to_string(count_.load()) + "\n";
}

void Metrics::request(const std::string& path, int status, double seconds) {
  std::lock_guard lock(m_);
  // A new path or status creates an entry that is kept from then on, so callers should pass paths
  // from a bounded set.
  ++requests_[{path, status}];
  latency_[path].observe(seconds);
}

void Metrics::post_refused(const std::string& reason) {
  std::lock_guard lock(m_);
  ++refused_[reason];
}

void Metrics::commit(double seconds, std::size_t posts, bool ok) {
  commit_seconds_.observe(seconds);
  // A failed commit counts here and as a failure, but its posts are not added. A successful commit
  // of 5 posts adds 1 here and 5 to committed_posts_.
  ++commits_;
  if (!ok) ++commit_failures_;
  else committed_posts_ += static_cast<long long>(posts);
}

std::string Metrics::text() const {
  std::string out;
  std::lock_guard lock(m_);
  out += "# HELP brinewake_scores_requests_total Requests answered, by path and status.\n";
  out += "# TYPE brinewake_scores_requests_total counter\n";
  // Label values are written as they stand, so paths and reasons must not contain quotes,
  // backslashes or newlines.
  for (const auto& [key, n] : requests_)
    out += "brinewake_scores_requests_total{path=\"" + key.first + "\",status=\"" + std::to_string(key.second) + "\"} " +
           std::to_string(n) + "\n";
  out += "# HELP brinewake_scores_request_seconds Time from a request's arrival to its answer, by path.\n";
  out += "# TYPE brinewake_scores_request_seconds histogram\n";
  for (const auto& [path, h] : latency_) h.write(out, "brinewake_scores_request_seconds", "path=\"" + path + "\"");
  out += "# HELP brinewake_scores_posts_accepted_total Posts stored and answered \"done\".\n";
  out += "# TYPE brinewake_scores_posts_accepted_total counter\n";
  out += "brinewake_scores_posts_accepted_total " + std::to_string(accepted_.load()) + "\n";
  out += "# HELP brinewake_scores_posts_refused_total Posts refused, by reason.\n";
  out += "# TYPE brinewake_scores_posts_refused_total counter\n";
  for (const auto& [reason, n] : refused_)
    out += "brinewake_scores_posts_refused_total{reason=\"" + reason + "\"} " + std::to_string(n) + "\n";
  out += "# HELP brinewake_scores_commit_seconds Time of one storage commit (a group of posts).\n";
  out += "# TYPE brinewake_scores_commit_seconds histogram\n";
  commit_seconds_.write(out, "brinewake_scores_commit_seconds", "");
  out += "# TYPE brinewake_scores_commits_total counter\n";
  out += "brinewake_scores_commits_total " + std::to_string(commits_.load()) + "\n";
  out += "# TYPE brinewake_scores_commit_failures_total counter\n";
  out += "brinewake_scores_commit_failures_total " + std::to_string(commit_failures_.load()) + "\n";
  out += "# TYPE brinewake_scores_committed_posts_total counter\n";
  out += "brinewake_scores_committed_posts_total " + std::to_string(committed_posts_.load()) + "\n";
  return out;
}

}  // namespace scores

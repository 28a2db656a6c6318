// The service's counters in the Prometheus text format: requests by path and status, latency
// histograms by path, posts accepted and refused by reason, and the store's commit times.
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace scores {

class Histogram {
 public:
  static constexpr std::array<double, 12> k_bounds{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 5};
  void observe(double seconds);
  void write(std::string& out, const std::string& name, const std::string& labels) const;

 private:
  std::array<std::atomic<long long>, k_bounds.size()> buckets_{};
  std::atomic<long long> count_{0};
  std::atomic<long long> sum_us_{0};
};

class Metrics {
 public:
  void request(const std::string& path, int status, double seconds);
  void post_accepted() { ++accepted_; }
  void post_refused(const std::string& reason);
  void commit(double seconds, std::size_t posts, bool ok);
  std::string text() const;

 private:
  mutable std::mutex m_;
  std::map<std::pair<std::string, int>, long long> requests_;
  std::map<std::string, Histogram> latency_;
  std::map<std::string, long long> refused_;
  std::atomic<long long> accepted_{0};
  Histogram commit_seconds_;
  std::atomic<long long> commits_{0}, commit_failures_{0}, committed_posts_{0};
};

}  // namespace scores

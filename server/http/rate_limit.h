// Posts a minute per client address: each address has a bucket of N tokens that refills at N a
// minute. Addresses not seen for a while are forgotten, so the table stays small.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace scores {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RateLimit(int per_minute) : per_minute_(per_minute) {}
  // True when `address` may post now (and takes a token). Always true when the limit is 0.
  bool allow(const std::string& address, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point last;
  };
  int per_minute_;
  std::mutex m_;
  std::unordered_map<std::string, Bucket> buckets_;
  Clock::time_point last_sweep_{};
};

}  // namespace scores

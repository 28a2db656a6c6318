/*
 * Grants or refuses a call from a token bucket per address, refilled by the time since that
 * address's last call, with one lock over the whole table.
 */
#include "server/http/rate_limit.h"

#include <algorithm>

namespace scores {

bool RateLimit::allow(const std::string& address, Clock::time_point now) {
  if (per_minute_ <= 0) return true;
  std::lock_guard lock(m_);
  const double rate = per_minute_ / 60.0;  // tokens a second
  if (now - last_sweep_ > std::chrono::minutes(5)) {
    // A bucket refills fully within one minute, so forgetting one idle for over two changes no
    // answer.
    std::erase_if(buckets_, [&](const auto& kv) { return now - kv.second.last > std::chrono::minutes(2); });
    last_sweep_ = now;
  }
  auto [it, fresh] = buckets_.try_emplace(address, Bucket{static_cast<double>(per_minute_), now});
  Bucket& b = it->second;
  if (!fresh) {
    double elapsed = std::chrono::duration<double>(now - b.last).count();
    b.tokens = std::min<double>(per_minute_, b.tokens + elapsed * rate);
    b.last = now;
  }
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

}  // namespace scores

#include "engine/core/random.h"

namespace engine {

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
  // Rejection keeps every value equally likely.
  std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
  std::uint64_t r;
  do {
    r = rng_();
  } while (r >= limit);
  return static_cast<int>(lo + static_cast<std::int64_t>(r % span));
}

float Random::value() {
  // 24 bits of a float's mantissa, divided so that both 0 and 1 can come up.
  constexpr std::uint64_t k_steps = (1u << 24);
  return static_cast<float>(rng_() % (k_steps + 1)) / static_cast<float>(k_steps);
}

float Random::range(float lo, float hi) {
  if (hi <= lo) return lo;
  float t = value();
  float v = lo + (hi - lo) * t;
  return v > hi ? hi : v;
}

}  // namespace engine

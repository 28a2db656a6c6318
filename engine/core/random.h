// Uniform random numbers. One seed makes a run repeatable.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : rng_(seed) {}

  void seed(std::uint64_t s) { rng_.seed(s); }
  // Integers from lo up to, but not including, hi. An empty range gives lo.
  int range(int lo, int hi);
  // Floats from lo to hi, both ends included.
  float range(float lo, float hi);
  // A float in 0..1, both ends included.
  float value();

 private:
  std::mt19937_64 rng_;
};

}  // namespace engine

// Counts heap allocations made through operator new, so tests and benchmarks can show that a
// steady frame allocates nothing. Link the brinewake_alloc_counter library to turn it on; under
// AddressSanitizer (which owns operator new) it reports itself unavailable.
#pragma once

#include <cstdint>

namespace engine::alloc {

bool available();
std::uint64_t count();  // allocations so far in this process

// Allocations made between construction and `allocations()`.
class Scope {
 public:
  Scope() : start_(count()) {}
  std::uint64_t allocations() const { return count() - start_; }

 private:
  std::uint64_t start_;
};

}  // namespace engine::alloc

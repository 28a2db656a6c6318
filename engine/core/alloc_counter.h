// Counts heap allocations made through operator new, so tests and benchmarks can show that a
// steady frame allocates nothing. Link the brinewake_alloc_counter library to turn it on; under
// AddressSanitizer (which owns operator new) it reports itself unavailable.
#pragma once

#include <cstdint>

// Under AddressSanitizer every allocation and every free must reach the sanitizer: the counter
// counts nothing, and free lists that keep memory for reuse hand it back at once instead.
#if defined(__SANITIZE_ADDRESS__)
#define BRINEWAKE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRINEWAKE_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef BRINEWAKE_ADDRESS_SANITIZER
#define BRINEWAKE_ADDRESS_SANITIZER 0
#endif

namespace engine::alloc {

inline constexpr bool k_address_sanitizer = BRINEWAKE_ADDRESS_SANITIZER != 0;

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

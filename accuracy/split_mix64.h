// SplitMix64: a small generator, fully defined and the same on every machine, so generated
// inputs, and a failure found on them, reproduce from the seed alone. Used by the tests, the
// demo's and the verifier's inputs and the benchmarks' data.
#pragma once

#include <cstdint>

namespace swath::accuracy {

class SplitMix64 {
 public:
  explicit constexpr SplitMix64(uint64_t seed) : state_(seed) {}
  constexpr uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  constexpr uint32_t next32() { return static_cast<uint32_t>(next() >> 32); }
  // In [0, bound) (the remainder of next(), so very slightly uneven); 0 when bound is 0.
  constexpr uint64_t below(uint64_t bound) { return bound ? next() % bound : 0; }

 private:
  uint64_t state_;
};

}  // namespace swath::accuracy

// Eight float lanes for the reference loops (lane_loop.h). Only for units compiled with AVX2
// enabled.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace swath::yardsticks {

struct Avx2 {
  static constexpr int64_t kLanes = 8;
  static __m256i first(int64_t count) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count)), lane);
  }
  static __m256 load(const float* p) { return _mm256_loadu_ps(p); }
  static __m256 load_some(const float* p, int64_t count) {
    return _mm256_maskload_ps(p, first(count));
  }
  static void store(float* p, __m256 v) { _mm256_storeu_ps(p, v); }
  static void store_some(float* p, __m256 v, int64_t count) {
    _mm256_maskstore_ps(p, first(count), v);
  }
};

}  // namespace swath::yardsticks

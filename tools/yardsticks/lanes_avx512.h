// Sixteen float (or int32) lanes for the reference loops (lane_loop.h). Only for units compiled
// with AVX-512 enabled.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace swath::yardsticks {

struct Avx512 {
  static constexpr int64_t kLanes = 16;
  static __mmask16 first(int64_t count) { return static_cast<__mmask16>((1u << count) - 1); }
  static __m512 load(const float* p) { return _mm512_loadu_ps(p); }
  static __m512 load_some(const float* p, int64_t count) {
    return _mm512_maskz_loadu_ps(first(count), p);
  }
  static void store(float* p, __m512 v) { _mm512_storeu_ps(p, v); }
  static void store_some(float* p, __m512 v, int64_t count) {
    _mm512_mask_storeu_ps(p, first(count), v);
  }
  static void store(int32_t* p, __m512i v) { _mm512_storeu_si512(p, v); }
  static void store_some(int32_t* p, __m512i v, int64_t count) {
    _mm512_mask_storeu_epi32(p, first(count), v);
  }
  // int32 lanes narrowed to bytes, for outputs of uint8_t.
  static void store(uint8_t* p, __m512i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm512_cvtepi32_epi8(v));
  }
  static void store_some(uint8_t* p, __m512i v, int64_t count) {
    _mm512_mask_cvtepi32_storeu_epi8(p, first(count), v);
  }
};

}  // namespace swath::yardsticks

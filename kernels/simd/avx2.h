// Eight float lanes in an AVX register. Compiled only into the AVX2 unit.
#pragma once

#include <immintrin.h>

#include "kernels/simd/scalar.h"

namespace swath {
namespace {

struct F32x8 {
  __m256 v;
  F32x8() = default;
  F32x8(__m256 raw) : v(raw) {}
  F32x8(float x) : v(_mm256_set1_ps(x)) {}  // every lane x
  static F32x8 load(const float* p) { return _mm256_loadu_ps(p); }
  void store(float* p) const { _mm256_storeu_ps(p, v); }
};

// All-ones or all-zeros per lane.
struct M32x8 {
  __m256 v;
};

inline F32x8 operator+(F32x8 a, F32x8 b) { return _mm256_add_ps(a.v, b.v); }
inline F32x8 operator-(F32x8 a, F32x8 b) { return _mm256_sub_ps(a.v, b.v); }
inline F32x8 operator*(F32x8 a, F32x8 b) { return _mm256_mul_ps(a.v, b.v); }
inline F32x8 operator/(F32x8 a, F32x8 b) { return _mm256_div_ps(a.v, b.v); }

// Ordered comparisons: false in a lane where either operand is NaN.
inline M32x8 operator<(F32x8 a, F32x8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ)}; }
inline M32x8 operator>(F32x8 a, F32x8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_GT_OQ)}; }
inline M32x8 operator==(F32x8 a, F32x8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_EQ_OQ)}; }
inline M32x8 operator|(M32x8 a, M32x8 b) { return {_mm256_or_ps(a.v, b.v)}; }
inline M32x8 is_nan(F32x8 x) { return {_mm256_cmp_ps(x.v, x.v, _CMP_UNORD_Q)}; }
inline F32x8 select(M32x8 take_first, F32x8 first, F32x8 second) {
  return _mm256_blendv_ps(second.v, first.v, take_first.v);
}

inline F32x8 max_or_second(F32x8 a, F32x8 b) { return _mm256_max_ps(a.v, b.v); }
inline F32x8 min_or_second(F32x8 a, F32x8 b) { return _mm256_min_ps(a.v, b.v); }

inline F32x8 flip_sign(F32x8 x) { return _mm256_xor_ps(x.v, _mm256_set1_ps(-0.0f)); }
inline F32x8 clear_sign(F32x8 x) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), x.v); }
inline F32x8 sqrt_rounded(F32x8 x) { return _mm256_sqrt_ps(x.v); }
inline F32x8 floor_integral(F32x8 x) {
  return _mm256_round_ps(x.v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}
inline F32x8 ceil_integral(F32x8 x) {
  return _mm256_round_ps(x.v, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
}
inline F32x8 trunc_integral(F32x8 x) {
  return _mm256_round_ps(x.v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}
inline F32x8 round_integral(F32x8 x) {
  return _mm256_round_ps(x.v, _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC);
}

template <class T>
struct Avx2Lanes;
template <>
struct Avx2Lanes<float> {
  using type = F32x8;
};

struct Avx2 {
  static constexpr int kLanes = 8;
  static constexpr int kUnroll = 4;
  template <class T>
  using Vec = typename Avx2Lanes<T>::type;
};

}  // namespace
}  // namespace swath

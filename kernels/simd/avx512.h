// Sixteen float lanes in a ZMM register. Compiled only into the AVX-512 unit.
#pragma once

#include <immintrin.h>

#include "kernels/simd/scalar.h"

namespace swath {
namespace {

struct F32x16 {
  __m512 v;
  F32x16() = default;
  F32x16(__m512 raw) : v(raw) {}
  F32x16(float x) : v(_mm512_set1_ps(x)) {}  // every lane x
  static F32x16 load(const float* p) { return _mm512_loadu_ps(p); }
  void store(float* p) const { _mm512_storeu_ps(p, v); }
};

// One bit per lane.
struct M32x16 {
  __mmask16 k;
};

inline F32x16 operator+(F32x16 a, F32x16 b) { return _mm512_add_ps(a.v, b.v); }
inline F32x16 operator-(F32x16 a, F32x16 b) { return _mm512_sub_ps(a.v, b.v); }
inline F32x16 operator*(F32x16 a, F32x16 b) { return _mm512_mul_ps(a.v, b.v); }
inline F32x16 operator/(F32x16 a, F32x16 b) { return _mm512_div_ps(a.v, b.v); }

// Ordered comparisons: false in a lane where either operand is NaN.
inline M32x16 operator<(F32x16 a, F32x16 b) { return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_LT_OQ)}; }
inline M32x16 operator>(F32x16 a, F32x16 b) { return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_GT_OQ)}; }
inline M32x16 operator==(F32x16 a, F32x16 b) { return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_EQ_OQ)}; }
inline M32x16 operator|(M32x16 a, M32x16 b) { return {static_cast<__mmask16>(a.k | b.k)}; }
inline M32x16 is_nan(F32x16 x) { return {_mm512_cmp_ps_mask(x.v, x.v, _CMP_UNORD_Q)}; }
inline F32x16 select(M32x16 take_first, F32x16 first, F32x16 second) {
  return _mm512_mask_blend_ps(take_first.k, second.v, first.v);
}

inline F32x16 max_or_second(F32x16 a, F32x16 b) { return _mm512_max_ps(a.v, b.v); }
inline F32x16 min_or_second(F32x16 a, F32x16 b) { return _mm512_min_ps(a.v, b.v); }

inline F32x16 flip_sign(F32x16 x) { return _mm512_xor_ps(x.v, _mm512_set1_ps(-0.0f)); }
inline F32x16 clear_sign(F32x16 x) { return _mm512_andnot_ps(_mm512_set1_ps(-0.0f), x.v); }
inline F32x16 sqrt_rounded(F32x16 x) { return _mm512_sqrt_ps(x.v); }
inline F32x16 floor_integral(F32x16 x) {
  return _mm512_roundscale_ps(x.v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}
inline F32x16 ceil_integral(F32x16 x) {
  return _mm512_roundscale_ps(x.v, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
}
inline F32x16 trunc_integral(F32x16 x) {
  return _mm512_roundscale_ps(x.v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
}
inline F32x16 round_integral(F32x16 x) {
  return _mm512_roundscale_ps(x.v, _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC);
}

template <class T>
struct Avx512Lanes;
template <>
struct Avx512Lanes<float> {
  using type = F32x16;
};

struct Avx512 {
  static constexpr int kLanes = 16;
  static constexpr int kUnroll = 4;
  template <class T>
  using Vec = typename Avx512Lanes<T>::type;
};

}  // namespace
}  // namespace swath

// Sixteen 32-bit lanes in a ZMM register: float, int32 and uint32 vectors, each with its own
// mask type; sixteen 64-bit lanes (double, int64, uint64) in two
// registers, which narrow into the 32-bit ones. Compiled only into the AVX-512 unit.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <type_traits>

#include "kernels/simd/lane_types.h"
#include "kernels/simd/scalar.h"

namespace swath {
namespace {

struct Avx512;

struct F32x16 {
  using Lane = float;
  using Isa = Avx512;
  __m512 v;
  F32x16() = default;
  F32x16(__m512 raw) : v(raw) {}
  F32x16(float x) : v(_mm512_set1_ps(x)) {}  // every lane x
};

// Integer lanes; Lane tells the int32 and uint32 vectors apart, the register is the same.
template <class L>
struct Int32x16 {
  using Lane = L;
  using Isa = Avx512;
  __m512i v;
  Int32x16() = default;
  Int32x16(__m512i raw) : v(raw) {}
  Int32x16(L x) : v(_mm512_set1_epi32(static_cast<int32_t>(x))) {}
};
using I32x16 = Int32x16<int32_t>;
using U32x16 = Int32x16<uint32_t>;

// One bit per lane, for lanes of type Lane.
template <class Lane>
struct Mask32x16 {
  __mmask16 k;
};

// Sixteen 64-bit lanes, as many as the 32-bit vectors they narrow into: lanes 0-7 in lo, 8-15
// in hi.
struct F64x16 {
  using Lane = double;
  using Isa = Avx512;
  __m512d lo, hi;
  F64x16() = default;
  F64x16(__m512d l, __m512d h) : lo(l), hi(h) {}
  F64x16(double x) : lo(_mm512_set1_pd(x)), hi(lo) {}  // every lane x
};
template <class L>
struct Int64x16 {
  using Lane = L;
  using Isa = Avx512;
  __m512i lo, hi;
  Int64x16() = default;
  Int64x16(__m512i l, __m512i h) : lo(l), hi(h) {}
  Int64x16(L x) : lo(_mm512_set1_epi64(static_cast<int64_t>(x))), hi(lo) {}
};
using I64x16 = Int64x16<int64_t>;
using U64x16 = Int64x16<uint64_t>;
template <class Lane>
struct Mask64x16 {
  __mmask8 lo, hi;
};

struct Avx512 {
  static constexpr int kLanes = 16;
  // Registers a loop body may hold its values in (zmm0-31): four long chains (lane_pair.h).
  static constexpr int kVectorRegisters = 32;
  template <class T>
  using Vec = LaneSet<F32x16, I32x16, U32x16, F64x16, I64x16, U64x16>::Vec<T>;

  // Sixteen elements from p, each widened to its 32-bit lane (narrower integers by their own
  // signedness, halves as their bits); 64-bit elements fill two registers.
  template <class Elem>
  static Vec<LaneOf<Elem>> load(const Elem* p) {
    if constexpr (std::is_same_v<Elem, float>) {
      return _mm512_loadu_ps(p);
    } else if constexpr (std::is_same_v<Elem, double>) {
      return {_mm512_loadu_pd(p), _mm512_loadu_pd(p + 8)};
    } else if constexpr (sizeof(Elem) == 8) {
      return {_mm512_loadu_si512(p), _mm512_loadu_si512(p + 8)};
    } else if constexpr (sizeof(Elem) == 4) {
      return _mm512_loadu_si512(p);
    } else if constexpr (std::is_same_v<Elem, int16_t>) {
      return _mm512_cvtepi16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    } else if constexpr (sizeof(Elem) == 2) {  // uint16_t, Half
      return _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    } else if constexpr (std::is_same_v<Elem, int8_t>) {
      return _mm512_cvtepi8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    } else {  // uint8_t, Bool8
      static_assert(sizeof(Elem) == 1);
      return _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
  }

  // Stores sixteen elements at p; narrower elements take the low bits of each lane.
  template <class Elem, class V>
  static void store(V x, Elem* p) {
    if constexpr (std::is_same_v<V, F32x16>) {
      static_assert(std::is_same_v<Elem, float>);
      _mm512_storeu_ps(p, x.v);
    } else if constexpr (sizeof(Elem) == 4) {
      _mm512_storeu_si512(p, x.v);
    } else if constexpr (sizeof(Elem) == 2) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm512_cvtepi32_epi16(x.v));
    } else {
      static_assert(sizeof(Elem) == 1);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm512_cvtepi32_epi8(x.v));
    }
  }

  // As store, but non-temporal: the lines go to memory without being read into the caches
  // first. p must be aligned to the bytes stored (64 for 4-byte elements); the stores are
  // ordered with later ones only by store_fence().
  template <class Elem, class V>
  static void stream(V x, Elem* p) {
    if constexpr (std::is_same_v<V, F32x16>) {
      static_assert(std::is_same_v<Elem, float>);
      _mm512_stream_ps(p, x.v);
    } else if constexpr (sizeof(Elem) == 4) {
      _mm512_stream_si512(reinterpret_cast<__m512i*>(p), x.v);
    } else if constexpr (sizeof(Elem) == 2) {
      _mm256_stream_si256(reinterpret_cast<__m256i*>(p), _mm512_cvtepi32_epi16(x.v));
    } else {
      static_assert(sizeof(Elem) == 1);
      _mm_stream_si128(reinterpret_cast<__m128i*>(p), _mm512_cvtepi32_epi8(x.v));
    }
  }

  static I32x16 iota(int32_t first) {
    return _mm512_add_epi32(_mm512_set1_epi32(first), _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8,
                                                                        9, 10, 11, 12, 13, 14, 15));
  }
};

// ---- Float lanes ----------------------------------------------------------------------------

using MF32x16 = Mask32x16<float>;

// In the written operand order (see in_written_order).
inline F32x16 operator+(F32x16 a, F32x16 b) { return in_written_order<false>(a.v, b.v); }
inline F32x16 operator-(F32x16 a, F32x16 b) { return _mm512_sub_ps(a.v, b.v); }
inline F32x16 operator*(F32x16 a, F32x16 b) { return in_written_order<true>(a.v, b.v); }
inline F32x16 operator/(F32x16 a, F32x16 b) { return _mm512_div_ps(a.v, b.v); }

// Ordered comparisons: false in a lane where either operand is NaN.
inline MF32x16 operator<(F32x16 a, F32x16 b) { return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_LT_OQ)}; }
inline MF32x16 operator<=(F32x16 a, F32x16 b) { return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_LE_OQ)}; }
inline MF32x16 operator==(F32x16 a, F32x16 b) { return {_mm512_cmp_ps_mask(a.v, b.v, _CMP_EQ_OQ)}; }
inline MF32x16 is_nan(F32x16 x) { return {_mm512_cmp_ps_mask(x.v, x.v, _CMP_UNORD_Q)}; }
inline F32x16 select(MF32x16 take_first, F32x16 first, F32x16 second) {
  return _mm512_mask_blend_ps(take_first.k, second.v, first.v);
}

inline F32x16 max_or_second(F32x16 a, F32x16 b) { return _mm512_max_ps(a.v, b.v); }
inline F32x16 min_or_second(F32x16 a, F32x16 b) { return _mm512_min_ps(a.v, b.v); }

// Bit operations on float lanes, in the float domain (and_not_bits(a, b) is ~a & b).
inline F32x16 and_bits(F32x16 a, F32x16 b) { return _mm512_and_ps(a.v, b.v); }
inline F32x16 or_bits(F32x16 a, F32x16 b) { return _mm512_or_ps(a.v, b.v); }
inline F32x16 xor_bits(F32x16 a, F32x16 b) { return _mm512_xor_ps(a.v, b.v); }
inline F32x16 and_not_bits(F32x16 a, F32x16 b) { return _mm512_andnot_ps(a.v, b.v); }
// a * b + c rounded once (the FMA instruction); the scalar lanes give the same bits.
inline F32x16 mul_add(F32x16 a, F32x16 b, F32x16 c) { return _mm512_fmadd_ps(a.v, b.v, c.v); }
inline F32x16 sqrt_rounded(F32x16 x) { return _mm512_sqrt_ps(x.v); }
// To an integral value in a fixed direction, or the current one, raising no exception.
template <Toward kDirection>
inline F32x16 rounded(F32x16 x) {
  return _mm512_roundscale_ps(x.v, x86_rounding<kDirection>);
}

// ---- Integer lanes --------------------------------------------------------------------------
// Arithmetic wraps modulo 2^32 in every lane.

template <class L>
inline Int32x16<L> operator+(Int32x16<L> a, Int32x16<L> b) {
  return _mm512_add_epi32(a.v, b.v);
}
template <class L>
inline Int32x16<L> operator-(Int32x16<L> a, Int32x16<L> b) {
  return _mm512_sub_epi32(a.v, b.v);
}
template <class L>
inline Int32x16<L> operator*(Int32x16<L> a, Int32x16<L> b) {
  return _mm512_mullo_epi32(a.v, b.v);  // the low 32 bits of each product
}
template <class L>
inline Int32x16<L> operator&(Int32x16<L> a, Int32x16<L> b) {
  return _mm512_and_si512(a.v, b.v);
}
template <class L>
inline Int32x16<L> operator|(Int32x16<L> a, Int32x16<L> b) {
  return _mm512_or_si512(a.v, b.v);
}
template <class L>
inline Int32x16<L> operator^(Int32x16<L> a, Int32x16<L> b) {
  return _mm512_xor_si512(a.v, b.v);
}
template <class L>
inline Int32x16<L> operator~(Int32x16<L> a) {
  return _mm512_xor_si512(a.v, _mm512_set1_epi32(-1));
}
// Logical shifts of uint32 lanes by a constant count below 32.
template <int N>
inline U32x16 shift_left(U32x16 a) {
  return _mm512_slli_epi32(a.v, N);
}
template <int N>
inline U32x16 shift_right(U32x16 a) {
  return _mm512_srli_epi32(a.v, N);
}
template <class L>
inline Mask32x16<L> operator==(Int32x16<L> a, Int32x16<L> b) {
  return {_mm512_cmpeq_epi32_mask(a.v, b.v)};
}
inline Mask32x16<int32_t> operator>(I32x16 a, I32x16 b) {
  return {_mm512_cmpgt_epi32_mask(a.v, b.v)};
}
inline Mask32x16<int32_t> operator<(I32x16 a, I32x16 b) {
  return {_mm512_cmplt_epi32_mask(a.v, b.v)};
}
inline Mask32x16<uint32_t> operator>(U32x16 a, U32x16 b) {
  return {_mm512_cmpgt_epu32_mask(a.v, b.v)};
}
inline Mask32x16<uint32_t> operator<(U32x16 a, U32x16 b) {
  return {_mm512_cmplt_epu32_mask(a.v, b.v)};
}
template <class L>
inline Int32x16<L> select(Mask32x16<L> take_first, Int32x16<L> first, Int32x16<L> second) {
  return _mm512_mask_blend_epi32(take_first.k, second.v, first.v);
}

// ---- Masks ----------------------------------------------------------------------------------

template <class L>
inline Mask32x16<L> operator|(Mask32x16<L> a, Mask32x16<L> b) {
  return {static_cast<__mmask16>(a.k | b.k)};
}

// ---- Between lane types ---------------------------------------------------------------------

inline __m512i raw_bits(F32x16 x) { return _mm512_castps_si512(x.v); }
template <class L>
inline __m512i raw_bits(Int32x16<L> x) {
  return x.v;
}
// The same bits read as lanes of type T.
template <class T, class V>
requires std::is_same_v<typename LaneTraits<V>::Isa, Avx512>
inline Avx512::Vec<T> bit_cast_to(V x) {
  if constexpr (std::is_same_v<T, float>) {
    return _mm512_castsi512_ps(raw_bits(x));
  } else {
    return raw_bits(x);
  }
}
// The same lanes' truth for lanes of type T.
template <class T, class L>
inline Mask32x16<T> rebind_mask(Mask32x16<L> m) {
  return {m.k};
}

inline F32x16 convert_to_float(I32x16 x) { return _mm512_cvtepi32_ps(x.v); }
inline I32x16 convert_to_int32(F32x16 x) { return _mm512_cvttps_epi32(x.v); }

// ---- 64-bit lanes ---------------------------------------------------------------------------

// Ordered comparisons: false in a lane where either operand is NaN.
inline Mask64x16<double> operator<(F64x16 a, F64x16 b) {
  return {_mm512_cmp_pd_mask(a.lo, b.lo, _CMP_LT_OQ), _mm512_cmp_pd_mask(a.hi, b.hi, _CMP_LT_OQ)};
}
inline F64x16 max_or_second(F64x16 a, F64x16 b) {
  return {_mm512_max_pd(a.lo, b.lo), _mm512_max_pd(a.hi, b.hi)};
}
inline F64x16 min_or_second(F64x16 a, F64x16 b) {
  return {_mm512_min_pd(a.lo, b.lo), _mm512_min_pd(a.hi, b.hi)};
}
inline I64x16 max_or_second(I64x16 a, I64x16 b) {
  return {_mm512_max_epi64(a.lo, b.lo), _mm512_max_epi64(a.hi, b.hi)};
}
inline I64x16 min_or_second(I64x16 a, I64x16 b) {
  return {_mm512_min_epi64(a.lo, b.lo), _mm512_min_epi64(a.hi, b.hi)};
}
inline F64x16 select(Mask64x16<double> take_first, F64x16 first, F64x16 second) {
  return {_mm512_mask_blend_pd(take_first.lo, second.lo, first.lo),
          _mm512_mask_blend_pd(take_first.hi, second.hi, first.hi)};
}
inline Mask64x16<int64_t> operator<(I64x16 a, I64x16 b) {
  return {_mm512_cmplt_epi64_mask(a.lo, b.lo), _mm512_cmplt_epi64_mask(a.hi, b.hi)};
}
inline Mask64x16<uint64_t> operator<(U64x16 a, U64x16 b) {
  return {_mm512_cmplt_epu64_mask(a.lo, b.lo), _mm512_cmplt_epu64_mask(a.hi, b.hi)};
}
template <class L>
inline Int64x16<L> select(Mask64x16<L> take_first, Int64x16<L> first, Int64x16<L> second) {
  return {_mm512_mask_blend_epi64(take_first.lo, second.lo, first.lo),
          _mm512_mask_blend_epi64(take_first.hi, second.hi, first.hi)};
}

// double to float: the nearest float in the current rounding direction.
inline F32x16 convert_to_float(F64x16 x) {
  return _mm512_insertf32x8(_mm512_castps256_ps512(_mm512_cvtpd_ps(x.lo)), _mm512_cvtpd_ps(x.hi),
                            1);
}
// The low 32 bits of each 64-bit lane, as int32 lanes.
template <class L>
inline I32x16 narrow_to_int32(Int64x16<L> x) {
  return _mm512_inserti32x8(_mm512_castsi256_si512(_mm512_cvtepi64_epi32(x.lo)),
                            _mm512_cvtepi64_epi32(x.hi), 1);
}

// ---- Exponent instructions for the exponential and logarithms (kernels/math/exp_log.h) -----
// Where a layer lacks them, the functions use their own forms of the same values, so every path
// gives the same bits.

// x 2^floor(k), rounded once (to infinity, or into the subnormals, as the exact product would be).
inline F32x16 scale_by_power_of_two(F32x16 x, F32x16 k) { return _mm512_scalef_ps(x.v, k.v); }
// For positive finite x, subnormals included: m in [3/4, 3/2) and the exponent e of x's leading
// bit, so that x = 2^e m where m >= 1 and x = 2^(e+1) m where m < 1.
inline F32x16 fraction_near_one(F32x16 x) {
  return _mm512_getmant_ps(x.v, _MM_MANT_NORM_p75_1p5, _MM_MANT_SIGN_src);
}
inline F32x16 binary_exponent(F32x16 x) { return _mm512_getexp_ps(x.v); }
// A logarithm's special values in place of r: -inf at ±0, +inf at +inf, the quiet NaN 0xFFC00000
// for negative inputs, -inf and NaNs; r for positive finite x (1 included). The table holds one
// response per input class: QNaN, SNaN, zero, one, -inf, +inf, negative, positive.
inline F32x16 with_log_specials(F32x16 x, F32x16 r) {
  return _mm512_fixupimm_ps(r.v, x.v, _mm512_set1_epi32(0x03530433), 0);
}

// ---- For the trigonometric reductions ------------------------------------------------------
// table[index] in each lane, and whether a mask holds in some lane (so that a rare path is
// skipped where no lane needs it).
template <class L>
inline bool any_lane(Mask32x16<L> m) {
  return m.k != 0;
}
inline U32x16 lookup(const uint32_t* table, U32x16 index) {
  return _mm512_i32gather_epi32(index.v, table, 4);
}

}  // namespace
}  // namespace swath

// What is written once for every vector layer, over the operations above.
#include "kernels/simd/lane_generic.h"

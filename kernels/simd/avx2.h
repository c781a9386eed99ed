// Eight 32-bit lanes in an AVX register: float, int32 and uint32 vectors, each with its own
// mask type; eight 64-bit lanes (double, int64, uint64) in two
// registers, which narrow into the 32-bit ones. Compiled only into the AVX2 unit.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <type_traits>

#include "kernels/simd/lane_types.h"
#include "kernels/simd/scalar.h"

namespace swath {
namespace {

struct Avx2;

struct F32x8 {
  using Lane = float;
  using Isa = Avx2;
  __m256 v;
  F32x8() = default;
  F32x8(__m256 raw) : v(raw) {}
  F32x8(float x) : v(_mm256_set1_ps(x)) {}  // every lane x
};

// Integer lanes; Lane tells the int32 and uint32 vectors apart, the register is the same.
template <class L>
struct Int32x8 {
  using Lane = L;
  using Isa = Avx2;
  __m256i v;
  Int32x8() = default;
  Int32x8(__m256i raw) : v(raw) {}
  Int32x8(L x) : v(_mm256_set1_epi32(static_cast<int32_t>(x))) {}
};
using I32x8 = Int32x8<int32_t>;
using U32x8 = Int32x8<uint32_t>;

// All-ones or all-zeros per lane, for lanes of type Lane.
template <class Lane>
struct Mask32x8 {
  __m256i v;
};

// Eight 64-bit lanes, as many as the 32-bit vectors they narrow into: lanes 0-3 in lo, 4-7 in hi.
struct F64x8 {
  using Lane = double;
  using Isa = Avx2;
  __m256d lo, hi;
  F64x8() = default;
  F64x8(__m256d l, __m256d h) : lo(l), hi(h) {}
  F64x8(double x) : lo(_mm256_set1_pd(x)), hi(lo) {}  // every lane x
};
template <class L>
struct Int64x8 {
  using Lane = L;
  using Isa = Avx2;
  __m256i lo, hi;
  Int64x8() = default;
  Int64x8(__m256i l, __m256i h) : lo(l), hi(h) {}
  Int64x8(L x) : lo(_mm256_set1_epi64x(static_cast<int64_t>(x))), hi(lo) {}
};
using I64x8 = Int64x8<int64_t>;
using U64x8 = Int64x8<uint64_t>;
template <class Lane>
struct Mask64x8 {
  __m256i lo, hi;
};

struct Avx2 {
  static constexpr int kLanes = 8;
  // Registers a loop body may hold its values in (ymm0-15): two long chains (lane_pair.h).
  static constexpr int kVectorRegisters = 16;
  template <class T>
  using Vec = LaneSet<F32x8, I32x8, U32x8, F64x8, I64x8, U64x8>::Vec<T>;

  // Eight elements from p, each widened to its 32-bit lane (narrower integers by their own
  // signedness, halves as their bits); 64-bit elements fill two registers.
  template <class Elem>
  static Vec<LaneOf<Elem>> load(const Elem* p) {
    const auto* bytes = reinterpret_cast<const __m128i*>(p);
    if constexpr (std::is_same_v<Elem, float>) {
      return _mm256_loadu_ps(p);
    } else if constexpr (std::is_same_v<Elem, double>) {
      return {_mm256_loadu_pd(p), _mm256_loadu_pd(p + 4)};
    } else if constexpr (sizeof(Elem) == 8) {
      const auto* wide = reinterpret_cast<const __m256i*>(p);
      return {_mm256_loadu_si256(wide), _mm256_loadu_si256(wide + 1)};
    } else if constexpr (sizeof(Elem) == 4) {
      return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    } else if constexpr (std::is_same_v<Elem, int16_t>) {
      return _mm256_cvtepi16_epi32(_mm_loadu_si128(bytes));
    } else if constexpr (sizeof(Elem) == 2) {  // uint16_t, Half
      return _mm256_cvtepu16_epi32(_mm_loadu_si128(bytes));
    } else if constexpr (std::is_same_v<Elem, int8_t>) {
      return _mm256_cvtepi8_epi32(_mm_loadl_epi64(bytes));
    } else {  // uint8_t, Bool8
      static_assert(sizeof(Elem) == 1);
      return _mm256_cvtepu8_epi32(_mm_loadl_epi64(bytes));
    }
  }

  // Stores eight elements at p; narrower elements take the low bits of each lane.
  template <class Elem, class V>
  static void store(V x, Elem* p) {
    if constexpr (std::is_same_v<V, F32x8>) {
      static_assert(std::is_same_v<Elem, float>);
      _mm256_storeu_ps(p, x.v);
    } else if constexpr (sizeof(Elem) == 4) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x.v);
    } else if constexpr (sizeof(Elem) == 1) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), narrowed<Elem>(x.v));
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), narrowed<Elem>(x.v));
    }
  }

  // As store, but non-temporal: the lines go to memory without being read into the caches
  // first. p must be aligned to the bytes stored (32 for 4-byte elements); the stores are
  // ordered with later ones only by store_fence().
  template <class Elem, class V>
  static void stream(V x, Elem* p) {
    if constexpr (std::is_same_v<V, F32x8>) {
      static_assert(std::is_same_v<Elem, float>);
      _mm256_stream_ps(p, x.v);
    } else if constexpr (sizeof(Elem) == 4) {
      _mm256_stream_si256(reinterpret_cast<__m256i*>(p), x.v);
    } else if constexpr (sizeof(Elem) == 1) {
      _mm_stream_si64(reinterpret_cast<long long*>(p), _mm_cvtsi128_si64(narrowed<Elem>(x.v)));
    } else {
      _mm_stream_si128(reinterpret_cast<__m128i*>(p), narrowed<Elem>(x.v));
    }
  }

  // The low byte (or low two bytes) of every lane, packed into the bottom of a 128-bit register:
  // each 128-bit half gathers its own lanes, then the halves are joined.
  template <class Elem>
  static __m128i narrowed(__m256i x) {
    static_assert(sizeof(Elem) == 1 || sizeof(Elem) == 2);
    const __m256i pick =
        sizeof(Elem) == 1
            ? _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8,
                               12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)
            : _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4, 5,
                               8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(
        _mm256_shuffle_epi8(x, pick), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
  }

  static I32x8 iota(int32_t first) {
    return _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  }
};

// ---- Float lanes ----------------------------------------------------------------------------

using MF32x8 = Mask32x8<float>;
inline __m256 as_ps(MF32x8 m) { return _mm256_castsi256_ps(m.v); }
inline MF32x8 mask_of(__m256 m) { return {_mm256_castps_si256(m)}; }

// In the written operand order (see in_written_order).
inline F32x8 operator+(F32x8 a, F32x8 b) { return in_written_order<false>(a.v, b.v); }
inline F32x8 operator-(F32x8 a, F32x8 b) { return _mm256_sub_ps(a.v, b.v); }
inline F32x8 operator*(F32x8 a, F32x8 b) { return in_written_order<true>(a.v, b.v); }
inline F32x8 operator/(F32x8 a, F32x8 b) { return _mm256_div_ps(a.v, b.v); }

// Ordered comparisons: false in a lane where either operand is NaN.
inline MF32x8 operator<(F32x8 a, F32x8 b) { return mask_of(_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ)); }
inline MF32x8 operator<=(F32x8 a, F32x8 b) { return mask_of(_mm256_cmp_ps(a.v, b.v, _CMP_LE_OQ)); }
inline MF32x8 operator==(F32x8 a, F32x8 b) { return mask_of(_mm256_cmp_ps(a.v, b.v, _CMP_EQ_OQ)); }
inline MF32x8 is_nan(F32x8 x) { return mask_of(_mm256_cmp_ps(x.v, x.v, _CMP_UNORD_Q)); }
inline F32x8 select(MF32x8 take_first, F32x8 first, F32x8 second) {
  return _mm256_blendv_ps(second.v, first.v, as_ps(take_first));
}

inline F32x8 max_or_second(F32x8 a, F32x8 b) { return _mm256_max_ps(a.v, b.v); }
inline F32x8 min_or_second(F32x8 a, F32x8 b) { return _mm256_min_ps(a.v, b.v); }

// Bit operations on float lanes, in the float domain (and_not_bits(a, b) is ~a & b).
inline F32x8 and_bits(F32x8 a, F32x8 b) { return _mm256_and_ps(a.v, b.v); }
inline F32x8 or_bits(F32x8 a, F32x8 b) { return _mm256_or_ps(a.v, b.v); }
inline F32x8 xor_bits(F32x8 a, F32x8 b) { return _mm256_xor_ps(a.v, b.v); }
inline F32x8 and_not_bits(F32x8 a, F32x8 b) { return _mm256_andnot_ps(a.v, b.v); }
// a * b + c rounded once (the FMA instruction); the scalar lanes give the same bits.
inline F32x8 mul_add(F32x8 a, F32x8 b, F32x8 c) { return _mm256_fmadd_ps(a.v, b.v, c.v); }
inline F32x8 sqrt_rounded(F32x8 x) { return _mm256_sqrt_ps(x.v); }
// To an integral value in a fixed direction, or the current one, raising no exception.
template <Toward kDirection>
inline F32x8 rounded(F32x8 x) {
  return _mm256_round_ps(x.v, x86_rounding<kDirection>);
}

// ---- Integer lanes --------------------------------------------------------------------------
// Arithmetic wraps modulo 2^32 in every lane.

template <class L>
inline Int32x8<L> operator+(Int32x8<L> a, Int32x8<L> b) {
  return _mm256_add_epi32(a.v, b.v);
}
template <class L>
inline Int32x8<L> operator-(Int32x8<L> a, Int32x8<L> b) {
  return _mm256_sub_epi32(a.v, b.v);
}
template <class L>
inline Int32x8<L> operator*(Int32x8<L> a, Int32x8<L> b) {
  return _mm256_mullo_epi32(a.v, b.v);  // the low 32 bits of each product
}
template <class L>
inline Int32x8<L> operator&(Int32x8<L> a, Int32x8<L> b) {
  return _mm256_and_si256(a.v, b.v);
}
template <class L>
inline Int32x8<L> operator|(Int32x8<L> a, Int32x8<L> b) {
  return _mm256_or_si256(a.v, b.v);
}
template <class L>
inline Int32x8<L> operator^(Int32x8<L> a, Int32x8<L> b) {
  return _mm256_xor_si256(a.v, b.v);
}
template <class L>
inline Int32x8<L> operator~(Int32x8<L> a) {
  return _mm256_xor_si256(a.v, _mm256_set1_epi32(-1));
}
// Logical shifts of uint32 lanes by a constant count below 32.
template <int N>
inline U32x8 shift_left(U32x8 a) {
  return _mm256_slli_epi32(a.v, N);
}
template <int N>
inline U32x8 shift_right(U32x8 a) {
  return _mm256_srli_epi32(a.v, N);
}
template <class L>
inline Mask32x8<L> operator==(Int32x8<L> a, Int32x8<L> b) {
  return {_mm256_cmpeq_epi32(a.v, b.v)};
}
inline Mask32x8<int32_t> operator>(I32x8 a, I32x8 b) { return {_mm256_cmpgt_epi32(a.v, b.v)}; }
// Unsigned order: flipping the top bit of both operands turns it into the signed order.
inline Mask32x8<uint32_t> operator>(U32x8 a, U32x8 b) {
  const __m256i top = _mm256_set1_epi32(INT32_MIN);
  return {_mm256_cmpgt_epi32(_mm256_xor_si256(a.v, top), _mm256_xor_si256(b.v, top))};
}
template <class L>
inline Int32x8<L> select(Mask32x8<L> take_first, Int32x8<L> first, Int32x8<L> second) {
  return _mm256_blendv_epi8(second.v, first.v, take_first.v);
}

// ---- Masks ----------------------------------------------------------------------------------

template <class L>
inline Mask32x8<L> operator|(Mask32x8<L> a, Mask32x8<L> b) {
  return {_mm256_or_si256(a.v, b.v)};
}

// ---- Between lane types ---------------------------------------------------------------------

inline __m256i raw_bits(F32x8 x) { return _mm256_castps_si256(x.v); }
template <class L>
inline __m256i raw_bits(Int32x8<L> x) {
  return x.v;
}
// The same bits read as lanes of type T.
template <class T, class V>
requires std::is_same_v<typename LaneTraits<V>::Isa, Avx2>
inline Avx2::Vec<T> bit_cast_to(V x) {
  if constexpr (std::is_same_v<T, float>) {
    return _mm256_castsi256_ps(raw_bits(x));
  } else {
    return raw_bits(x);
  }
}
// The same lanes' truth for lanes of type T.
template <class T, class L>
inline Mask32x8<T> rebind_mask(Mask32x8<L> m) {
  return {m.v};
}

inline F32x8 convert_to_float(I32x8 x) { return _mm256_cvtepi32_ps(x.v); }
inline I32x8 convert_to_int32(F32x8 x) { return _mm256_cvttps_epi32(x.v); }

// ---- 64-bit lanes ---------------------------------------------------------------------------

// Ordered comparisons: false in a lane where either operand is NaN.
inline Mask64x8<double> operator<(F64x8 a, F64x8 b) {
  return {_mm256_castpd_si256(_mm256_cmp_pd(a.lo, b.lo, _CMP_LT_OQ)),
          _mm256_castpd_si256(_mm256_cmp_pd(a.hi, b.hi, _CMP_LT_OQ))};
}
inline F64x8 max_or_second(F64x8 a, F64x8 b) {
  return {_mm256_max_pd(a.lo, b.lo), _mm256_max_pd(a.hi, b.hi)};
}
inline F64x8 min_or_second(F64x8 a, F64x8 b) {
  return {_mm256_min_pd(a.lo, b.lo), _mm256_min_pd(a.hi, b.hi)};
}
inline F64x8 select(Mask64x8<double> take_first, F64x8 first, F64x8 second) {
  return {_mm256_blendv_pd(second.lo, first.lo, _mm256_castsi256_pd(take_first.lo)),
          _mm256_blendv_pd(second.hi, first.hi, _mm256_castsi256_pd(take_first.hi))};
}
inline Mask64x8<int64_t> operator<(I64x8 a, I64x8 b) {
  return {_mm256_cmpgt_epi64(b.lo, a.lo), _mm256_cmpgt_epi64(b.hi, a.hi)};
}
// Unsigned order: flipping the top bit of both operands turns it into the signed order.
inline Mask64x8<uint64_t> operator<(U64x8 a, U64x8 b) {
  const __m256i top = _mm256_set1_epi64x(INT64_MIN);
  const auto flip = [&](__m256i x) { return _mm256_xor_si256(x, top); };
  return {_mm256_cmpgt_epi64(flip(b.lo), flip(a.lo)), _mm256_cmpgt_epi64(flip(b.hi), flip(a.hi))};
}
template <class L>
inline Int64x8<L> select(Mask64x8<L> take_first, Int64x8<L> first, Int64x8<L> second) {
  return {_mm256_blendv_epi8(second.lo, first.lo, take_first.lo),
          _mm256_blendv_epi8(second.hi, first.hi, take_first.hi)};
}

// double to float: the nearest float in the current rounding direction.
inline F32x8 convert_to_float(F64x8 x) {
  return _mm256_set_m128(_mm256_cvtpd_ps(x.hi), _mm256_cvtpd_ps(x.lo));
}
// The low 32 bits of each 64-bit lane, as int32 lanes.
template <class L>
inline I32x8 narrow_to_int32(Int64x8<L> x) {
  const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
  return _mm256_permute2x128_si256(_mm256_permutevar8x32_epi32(x.lo, evens),
                                   _mm256_permutevar8x32_epi32(x.hi, evens), 0x20);
}

// ---- For the trigonometric reductions ------------------------------------------------------
// table[index] in each lane, and whether a mask holds in some lane (so that a rare path is
// skipped where no lane needs it).
template <class L>
inline bool any_lane(Mask32x8<L> m) {
  return !_mm256_testz_si256(m.v, m.v);
}
inline U32x8 lookup(const uint32_t* table, U32x8 index) {
  return _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), index.v, 4);
}

}  // namespace
}  // namespace swath

// What is written once for every vector layer, over the operations above.
#include "kernels/simd/lane_generic.h"

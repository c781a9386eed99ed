// Four 32-bit lanes in an Advanced SIMD (NEON) register: float, int32 and uint32 vectors, each
// with its own mask type; four 64-bit lanes (double, int64, uint64) in
// two registers, which narrow into the 32-bit ones. Compiled only into the NEON unit, for every
// AArch64 CPU.
//
// Four lanes to a vector, and every op that is not a long chain takes two vectors a step, as a
// pair (kShortChainVectors; the long chains go four at a time, 32 registers holding one per
// eight: lane_pair.h). Counted over a 16K-element job on one thread (qemu-aarch64 -singlestep
// -d exec,nochain, instructions executed minus those of the same program without the job), per
// element, one vector a step against two: Neg 2.02 / 1.40, PackFloatPairToUInt32 2.87 / 2.25,
// and, while they called SLEEF's 4-lane forms, Exp 17.52 / 17.40 and Gelu 30.27 / 27.90. The
// pair halves the loop's own index, compare and branch per element; where a long body
// dominates there is little left to save.
//
// The bits are x86's: every operation is the one IEEE operation the x86 layers use, with the
// same rules for NaNs (a NaN operand's payload passes through quieted; where both operands are
// NaN the first one's, as the operand order is kept by writing the addition and multiplication
// in assembly) and x86's rules where the instructions differ: max_or_second and min_or_second
// give the second operand for NaNs and equal operands, and convert_to_int32 gives INT32_MIN for
// NaN and out-of-range values (FCVTZS saturates instead). Two exceptions stay: an operation whose
// result is invalid (0 * inf, inf - inf, sqrt(-1)) gives AArch64's default NaN, 0x7fc00000,
// where x86 gives 0xffc00000; and where two NaN operands meet and one is signalling, AArch64
// keeps the signalling one's payload, x86 the first one's. The scalar path on AArch64 follows
// the same two rules. Neither case reaches a result whose NaN bits a kernel fixes
// (tests/data/fixed_bits.txt holds every path to x86's bits); elsewhere a NaN is any NaN.
#pragma once

#include <arm_neon.h>

#include <cstdint>
#include <type_traits>

#include "kernels/simd/lane_types.h"
#include "kernels/simd/scalar.h"

namespace swath {
namespace {

struct Neon;

struct F32x4 {
  using Lane = float;
  using Isa = Neon;
  float32x4_t v;
  F32x4() = default;
  F32x4(float32x4_t raw) : v(raw) {}
  F32x4(float x) : v(vdupq_n_f32(x)) {}  // every lane x
};

// Integer lanes; Lane tells the int32 and uint32 vectors apart, the register is the same.
template <class L>
struct Int32x4 {
  using Lane = L;
  using Isa = Neon;
  int32x4_t v;
  Int32x4() = default;
  Int32x4(int32x4_t raw) : v(raw) {}
  Int32x4(L x) : v(vdupq_n_s32(static_cast<int32_t>(x))) {}
};
using I32x4 = Int32x4<int32_t>;
using U32x4 = Int32x4<uint32_t>;

// All-ones or all-zeros per lane, for lanes of type Lane.
template <class Lane>
struct Mask32x4 {
  uint32x4_t v;
};

// Four 64-bit lanes, as many as the 32-bit vectors they narrow into: lanes 0-1 in lo, 2-3 in hi.
struct F64x4 {
  using Lane = double;
  using Isa = Neon;
  float64x2_t lo, hi;
  F64x4() = default;
  F64x4(float64x2_t l, float64x2_t h) : lo(l), hi(h) {}
  F64x4(double x) : lo(vdupq_n_f64(x)), hi(lo) {}  // every lane x
};
template <class L>
struct Int64x4 {
  using Lane = L;
  using Isa = Neon;
  int64x2_t lo, hi;
  Int64x4() = default;
  Int64x4(int64x2_t l, int64x2_t h) : lo(l), hi(h) {}
  Int64x4(L x) : lo(vdupq_n_s64(static_cast<int64_t>(x))), hi(lo) {}
};
using I64x4 = Int64x4<int64_t>;
using U64x4 = Int64x4<uint64_t>;
template <class Lane>
struct Mask64x4 {
  uint64x2_t lo, hi;
};

struct Neon {
  static constexpr int kLanes = 4;
  // Registers a loop body may hold its values in (v0-v31): four long chains (lane_pair.h).
  static constexpr int kVectorRegisters = 32;
  // Every other op takes two vectors a step, as a pair (see the top of this file).
  static constexpr int kShortChainVectors = 2;
  template <class T>
  using Vec = LaneSet<F32x4, I32x4, U32x4, F64x4, I64x4, U64x4>::Vec<T>;

  // Four elements from p, each widened to its 32-bit lane (narrower integers by their own
  // signedness, halves as their bits); 64-bit elements fill two registers.
  template <class Elem>
  static Vec<LaneOf<Elem>> load(const Elem* p) {
    if constexpr (std::is_same_v<Elem, float>) {
      return vld1q_f32(p);
    } else if constexpr (std::is_same_v<Elem, double>) {
      return {vld1q_f64(p), vld1q_f64(p + 2)};
    } else if constexpr (sizeof(Elem) == 8) {
      const auto* wide = reinterpret_cast<const int64_t*>(p);
      return {vld1q_s64(wide), vld1q_s64(wide + 2)};
    } else if constexpr (sizeof(Elem) == 4) {
      return vld1q_s32(reinterpret_cast<const int32_t*>(p));
    } else if constexpr (std::is_same_v<Elem, int16_t>) {
      return vmovl_s16(vld1_s16(p));
    } else if constexpr (sizeof(Elem) == 2) {  // uint16_t, Half
      return vreinterpretq_s32_u32(vmovl_u16(vld1_u16(reinterpret_cast<const uint16_t*>(p))));
    } else {
      static_assert(sizeof(Elem) == 1);
      // The four bytes as one 32-bit lane, widened twice.
      const uint32x2_t word = vld1_lane_u32(reinterpret_cast<const uint32_t*>(p), vdup_n_u32(0), 0);
      if constexpr (std::is_same_v<Elem, int8_t>) {
        return vmovl_s16(vget_low_s16(vmovl_s8(vreinterpret_s8_u32(word))));
      } else {  // uint8_t, Bool8
        return vreinterpretq_s32_u32(vmovl_u16(vget_low_u16(vmovl_u8(vreinterpret_u8_u32(word)))));
      }
    }
  }

  // Stores four elements at p; narrower elements take the low bits of each lane.
  template <class Elem, class V>
  static void store(V x, Elem* p) {
    if constexpr (std::is_same_v<V, F32x4>) {
      static_assert(std::is_same_v<Elem, float>);
      vst1q_f32(p, x.v);
    } else if constexpr (sizeof(Elem) == 4) {
      vst1q_s32(reinterpret_cast<int32_t*>(p), x.v);
    } else if constexpr (sizeof(Elem) == 2) {
      vst1_s16(reinterpret_cast<int16_t*>(p), vmovn_s32(x.v));
    } else {
      static_assert(sizeof(Elem) == 1);
      const int16x4_t halves = vmovn_s32(x.v);
      const int8x8_t bytes = vmovn_s16(vcombine_s16(halves, halves));
      vst1_lane_u32(reinterpret_cast<uint32_t*>(p), vreinterpret_u32_s8(bytes), 0);
    }
  }

  // AArch64 has no non-temporal store that skips the read of the line (STNP is only a hint,
  // and weakly ordered even against the thread's own later loads): streaming ranges store as
  // any other.
  template <class Elem, class V>
  static void stream(V x, Elem* p) {
    store(x, p);
  }

  static I32x4 iota(int32_t first) {
    static constexpr int32_t kSteps[4] = {0, 1, 2, 3};
    return vaddq_s32(vdupq_n_s32(first), vld1q_s32(kSteps));
  }
};

// ---- Float lanes ----------------------------------------------------------------------------

using MF32x4 = Mask32x4<float>;

// In the written operand order: where both are NaN the result is the first one's NaN, and the
// compiler, taking the operations as commutative, could otherwise swap them.
inline F32x4 operator+(F32x4 a, F32x4 b) {
  float32x4_t r;
  asm("fadd %0.4s, %1.4s, %2.4s" : "=w"(r) : "w"(a.v), "w"(b.v));
  return r;
}
inline F32x4 operator*(F32x4 a, F32x4 b) {
  float32x4_t r;
  asm("fmul %0.4s, %1.4s, %2.4s" : "=w"(r) : "w"(a.v), "w"(b.v));
  return r;
}
inline F32x4 operator-(F32x4 a, F32x4 b) { return vsubq_f32(a.v, b.v); }
inline F32x4 operator/(F32x4 a, F32x4 b) { return vdivq_f32(a.v, b.v); }

// Ordered comparisons: false in a lane where either operand is NaN.
inline MF32x4 operator<(F32x4 a, F32x4 b) { return {vcltq_f32(a.v, b.v)}; }
inline MF32x4 operator<=(F32x4 a, F32x4 b) { return {vcleq_f32(a.v, b.v)}; }
inline MF32x4 operator==(F32x4 a, F32x4 b) { return {vceqq_f32(a.v, b.v)}; }
inline MF32x4 is_nan(F32x4 x) { return {vmvnq_u32(vceqq_f32(x.v, x.v))}; }
inline F32x4 select(MF32x4 take_first, F32x4 first, F32x4 second) {
  return vbslq_f32(take_first.v, first.v, second.v);
}

// x86's rule (a > b ? a : b), not FMAX's, which returns a NaN operand.
inline F32x4 max_or_second(F32x4 a, F32x4 b) { return vbslq_f32(vcgtq_f32(a.v, b.v), a.v, b.v); }
inline F32x4 min_or_second(F32x4 a, F32x4 b) { return vbslq_f32(vcltq_f32(a.v, b.v), a.v, b.v); }

// Bit operations on float lanes (and_not_bits(a, b) is ~a & b).
inline uint32x4_t raw_bits(F32x4 x) { return vreinterpretq_u32_f32(x.v); }
inline F32x4 float_lanes(uint32x4_t u) { return vreinterpretq_f32_u32(u); }
inline F32x4 and_bits(F32x4 a, F32x4 b) { return float_lanes(vandq_u32(raw_bits(a), raw_bits(b))); }
inline F32x4 or_bits(F32x4 a, F32x4 b) { return float_lanes(vorrq_u32(raw_bits(a), raw_bits(b))); }
inline F32x4 xor_bits(F32x4 a, F32x4 b) { return float_lanes(veorq_u32(raw_bits(a), raw_bits(b))); }
inline F32x4 and_not_bits(F32x4 a, F32x4 b) {
  return float_lanes(vbicq_u32(raw_bits(b), raw_bits(a)));
}
// FNEG and FABS change only the sign bit, NaNs included: one instruction and no constant.
inline F32x4 flip_sign(F32x4 x) { return vnegq_f32(x.v); }
inline F32x4 clear_sign(F32x4 x) { return vabsq_f32(x.v); }

// a * b + c rounded once (FMLA); the scalar lanes give the same bits.
inline F32x4 mul_add(F32x4 a, F32x4 b, F32x4 c) { return vfmaq_f32(c.v, a.v, b.v); }
inline F32x4 sqrt_rounded(F32x4 x) { return vsqrtq_f32(x.v); }
// To an integral value in a fixed direction (FRINTM, FRINTP, FRINTZ) or the current one
// (FRINTI, which raises no inexact exception).
template <Toward kDirection>
inline F32x4 rounded(F32x4 x) {
  if constexpr (kDirection == Toward::negative) {
    return vrndmq_f32(x.v);
  } else if constexpr (kDirection == Toward::positive) {
    return vrndpq_f32(x.v);
  } else if constexpr (kDirection == Toward::zero) {
    return vrndq_f32(x.v);
  } else {
    return vrndiq_f32(x.v);
  }
}

// ---- Integer lanes --------------------------------------------------------------------------
// Arithmetic wraps modulo 2^32 in every lane.

template <class L>
inline Int32x4<L> operator+(Int32x4<L> a, Int32x4<L> b) {
  return vaddq_s32(a.v, b.v);
}
template <class L>
inline Int32x4<L> operator-(Int32x4<L> a, Int32x4<L> b) {
  return vsubq_s32(a.v, b.v);
}
template <class L>
inline Int32x4<L> operator*(Int32x4<L> a, Int32x4<L> b) {
  return vmulq_s32(a.v, b.v);  // the low 32 bits of each product
}
template <class L>
inline Int32x4<L> operator&(Int32x4<L> a, Int32x4<L> b) {
  return vandq_s32(a.v, b.v);
}
template <class L>
inline Int32x4<L> operator|(Int32x4<L> a, Int32x4<L> b) {
  return vorrq_s32(a.v, b.v);
}
template <class L>
inline Int32x4<L> operator^(Int32x4<L> a, Int32x4<L> b) {
  return veorq_s32(a.v, b.v);
}
template <class L>
inline Int32x4<L> operator~(Int32x4<L> a) {
  return vmvnq_s32(a.v);
}
// Logical shifts of uint32 lanes by a constant count below 32.
template <int N>
inline U32x4 shift_left(U32x4 a) {
  if constexpr (N == 0) {
    return a;
  } else {
    return vshlq_n_s32(a.v, N);
  }
}
template <int N>
inline U32x4 shift_right(U32x4 a) {
  if constexpr (N == 0) {
    return a;
  } else {
    return vreinterpretq_s32_u32(vshrq_n_u32(vreinterpretq_u32_s32(a.v), N));
  }
}
template <class L>
inline Mask32x4<L> operator==(Int32x4<L> a, Int32x4<L> b) {
  return {vceqq_s32(a.v, b.v)};
}
inline Mask32x4<int32_t> operator>(I32x4 a, I32x4 b) { return {vcgtq_s32(a.v, b.v)}; }
inline Mask32x4<uint32_t> operator>(U32x4 a, U32x4 b) {
  return {vcgtq_u32(vreinterpretq_u32_s32(a.v), vreinterpretq_u32_s32(b.v))};
}
template <class L>
inline Int32x4<L> select(Mask32x4<L> take_first, Int32x4<L> first, Int32x4<L> second) {
  return vbslq_s32(take_first.v, first.v, second.v);
}

// ---- Masks ----------------------------------------------------------------------------------

template <class L>
inline Mask32x4<L> operator|(Mask32x4<L> a, Mask32x4<L> b) {
  return {vorrq_u32(a.v, b.v)};
}

// ---- Between lane types ---------------------------------------------------------------------

template <class L>
inline uint32x4_t raw_bits(Int32x4<L> x) {
  return vreinterpretq_u32_s32(x.v);
}
// The same bits read as lanes of type T.
template <class T, class V>
requires std::is_same_v<typename LaneTraits<V>::Isa, Neon>
inline Neon::Vec<T> bit_cast_to(V x) {
  if constexpr (std::is_same_v<T, float>) {
    return float_lanes(raw_bits(x));
  } else {
    return vreinterpretq_s32_u32(raw_bits(x));
  }
}
// The same lanes' truth for lanes of type T.
template <class T, class L>
inline Mask32x4<T> rebind_mask(Mask32x4<L> m) {
  return {m.v};
}

inline F32x4 convert_to_float(I32x4 x) { return vcvtq_f32_s32(x.v); }
// Truncated toward zero; NaN and values outside the int32 range give INT32_MIN, as on x86
// (FCVTZS alone gives 0 for NaN and INT32_MAX above the range).
inline I32x4 convert_to_int32(F32x4 x) {
  const uint32x4_t inRange = vcltq_f32(x.v, vdupq_n_f32(0x1p31f));
  return vbslq_s32(inRange, vcvtq_s32_f32(x.v), vdupq_n_s32(INT32_MIN));
}

// ---- 64-bit lanes ---------------------------------------------------------------------------

// Ordered comparisons: false in a lane where either operand is NaN.
inline Mask64x4<double> operator<(F64x4 a, F64x4 b) {
  return {vcltq_f64(a.lo, b.lo), vcltq_f64(a.hi, b.hi)};
}
inline F64x4 max_or_second(F64x4 a, F64x4 b) {
  return {vbslq_f64(vcgtq_f64(a.lo, b.lo), a.lo, b.lo),
          vbslq_f64(vcgtq_f64(a.hi, b.hi), a.hi, b.hi)};
}
inline F64x4 min_or_second(F64x4 a, F64x4 b) {
  return {vbslq_f64(vcltq_f64(a.lo, b.lo), a.lo, b.lo),
          vbslq_f64(vcltq_f64(a.hi, b.hi), a.hi, b.hi)};
}
inline F64x4 select(Mask64x4<double> take_first, F64x4 first, F64x4 second) {
  return {vbslq_f64(take_first.lo, first.lo, second.lo),
          vbslq_f64(take_first.hi, first.hi, second.hi)};
}
inline Mask64x4<int64_t> operator<(I64x4 a, I64x4 b) {
  return {vcltq_s64(a.lo, b.lo), vcltq_s64(a.hi, b.hi)};
}
inline Mask64x4<uint64_t> operator<(U64x4 a, U64x4 b) {
  const auto u = [](int64x2_t x) { return vreinterpretq_u64_s64(x); };
  return {vcltq_u64(u(a.lo), u(b.lo)), vcltq_u64(u(a.hi), u(b.hi))};
}
template <class L>
inline Int64x4<L> select(Mask64x4<L> take_first, Int64x4<L> first, Int64x4<L> second) {
  return {vbslq_s64(take_first.lo, first.lo, second.lo),
          vbslq_s64(take_first.hi, first.hi, second.hi)};
}

// double to float: the nearest float in the current rounding direction.
inline F32x4 convert_to_float(F64x4 x) { return vcvt_high_f32_f64(vcvt_f32_f64(x.lo), x.hi); }
// The low 32 bits of each 64-bit lane, as int32 lanes.
template <class L>
inline I32x4 narrow_to_int32(Int64x4<L> x) {
  return vcombine_s32(vmovn_s64(x.lo), vmovn_s64(x.hi));
}

// ---- For the trigonometric reductions ------------------------------------------------------
// table[index] in each lane (NEON has no gather: four loads), and whether a mask holds in some
// lane (so that a rare path is skipped where no lane needs it).
template <class L>
inline bool any_lane(Mask32x4<L> m) {
  return vmaxvq_u32(m.v) != 0;
}
inline U32x4 lookup(const uint32_t* table, U32x4 index) {
  const uint32x4_t i = vreinterpretq_u32_s32(index.v);
  uint32x4_t r = vdupq_n_u32(table[vgetq_lane_u32(i, 0)]);
  r = vsetq_lane_u32(table[vgetq_lane_u32(i, 1)], r, 1);
  r = vsetq_lane_u32(table[vgetq_lane_u32(i, 2)], r, 2);
  r = vsetq_lane_u32(table[vgetq_lane_u32(i, 3)], r, 3);
  return vreinterpretq_s32_u32(r);
}

}  // namespace
}  // namespace swath

// What is written once for every vector layer, over the operations above.
#include "kernels/simd/lane_generic.h"

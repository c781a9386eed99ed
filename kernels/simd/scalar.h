// One-lane float helpers: the reference form of every lane operation, and the tail of every
// vector loop. Rounding works on the bit pattern, because floorf and friends are library calls
// at baseline x86-64 and the library calls nothing.
//
// Like the rest of the lane layer this header is compiled into each instruction set's unit;
// the anonymous namespace gives every unit its own copy, so code built with -mavx512f never
// stands in for the baseline copy.
#pragma once

#include <cstdint>
#include <type_traits>

#include "kernels/simd/lane_types.h"

namespace swath {
namespace {

// One int32 lane. Its arithmetic wraps modulo 2^32 (it is done on uint32_t), so the compiler can
// never treat an overflow as undefined. Float lanes are plain float, uint32 lanes plain uint32_t;
// the 64-bit lanes (double, int64_t, uint64_t) are plain too: they are only compared, selected
// and narrowed, never computed with.
struct I32x1 {
  int32_t v;
  I32x1() = default;
  constexpr I32x1(int32_t x) : v(x) {}
};

inline uint32_t wrap(I32x1 a) { return static_cast<uint32_t>(a.v); }
inline I32x1 unwrap(uint32_t u) { return I32x1(static_cast<int32_t>(u)); }
inline I32x1 operator+(I32x1 a, I32x1 b) { return unwrap(wrap(a) + wrap(b)); }
inline I32x1 operator-(I32x1 a, I32x1 b) { return unwrap(wrap(a) - wrap(b)); }
inline I32x1 operator*(I32x1 a, I32x1 b) { return unwrap(wrap(a) * wrap(b)); }
inline I32x1 operator&(I32x1 a, I32x1 b) { return unwrap(wrap(a) & wrap(b)); }
inline I32x1 operator~(I32x1 a) { return unwrap(~wrap(a)); }
// Logical shifts of uint32 lanes by a constant count below 32.
template <int N>
inline uint32_t shift_left(uint32_t a) {
  return a << N;
}
template <int N>
inline uint32_t shift_right(uint32_t a) {
  return a >> N;
}
inline bool operator<(I32x1 a, I32x1 b) { return a.v < b.v; }
inline bool operator>(I32x1 a, I32x1 b) { return a.v > b.v; }
inline bool operator==(I32x1 a, I32x1 b) { return a.v == b.v; }

// One float lane. It converts to and from float, so every one-lane helper takes it as a float;
// only its arithmetic is its own: a single SSE instruction for each of the four operations
// (FADD, FSUB, FMUL and FDIV on AArch64), in the written operand order, as the vector layers'
// (in_written_order). Where both operands are NaN the result is the first one's, quieted, on
// every path; the compiler can neither swap the operands nor fold a product with 1 into the other
// operand, which would keep a signalling NaN unquieted; and it never moves an operation into the
// arm of a select that alone uses it, which it does with its own operations (they might trap),
// and which makes a branch on the data where the select's lanes are mixed.
struct F32x1 {
  float v;
  F32x1() = default;
  constexpr F32x1(float x) : v(x) {}
  constexpr operator float() const { return v; }
};

// One instruction on floats a (first) and b (second) into r, named by its SSE and its AArch64
// mnemonic, in the VEX form where the unit is built for AVX, so that no unit mixes in legacy SSE
// code. In assembly, the compiler can neither swap the operands nor fold the instruction away.
#if defined(__aarch64__)
#define SWATH_ONE_INSTRUCTION(sse, arm) asm(arm " %s0, %s1, %s2" : "=w"(r) : "w"(a), "w"(b))
#elif defined(__AVX__)
#define SWATH_ONE_INSTRUCTION(sse, arm) asm("v" sse " %2, %1, %0" : "=v"(r) : "v"(a), "vm"(b))
#else
#define SWATH_ONE_INSTRUCTION(sse, arm) asm(sse " %2, %0" : "=x"(r) : "0"(a), "xm"(b))
#endif

enum class Arithmetic { add, subtract, multiply, divide };

template <Arithmetic kOp>
inline F32x1 in_written_order(F32x1 x, F32x1 y) {
  const float a = x.v, b = y.v;
  float r;
  if constexpr (kOp == Arithmetic::add) {
    SWATH_ONE_INSTRUCTION("addss", "fadd");
  } else if constexpr (kOp == Arithmetic::subtract) {
    SWATH_ONE_INSTRUCTION("subss", "fsub");
  } else if constexpr (kOp == Arithmetic::multiply) {
    SWATH_ONE_INSTRUCTION("mulss", "fmul");
  } else {
    SWATH_ONE_INSTRUCTION("divss", "fdiv");
  }
  return r;
}
#define SWATH_ONE_LANE_OPERATOR(op, kind)                                                         \
  inline F32x1 operator op(F32x1 a, F32x1 b) { return in_written_order<Arithmetic::kind>(a, b); } \
  inline F32x1 operator op(F32x1 a, float b) { return in_written_order<Arithmetic::kind>(a, b); } \
  inline F32x1 operator op(float a, F32x1 b) { return in_written_order<Arithmetic::kind>(a, b); }
SWATH_ONE_LANE_OPERATOR(+, add)
SWATH_ONE_LANE_OPERATOR(-, subtract)
SWATH_ONE_LANE_OPERATOR(*, multiply)
SWATH_ONE_LANE_OPERATOR(/, divide)
#undef SWATH_ONE_LANE_OPERATOR
inline F32x1 operator-(F32x1 a) { return -a.v; }

template <class T>
struct ScalarLanes {
  using type = T;
};
template <>
struct ScalarLanes<int32_t> {
  using type = I32x1;
};
template <>
struct ScalarLanes<float> {
  using type = F32x1;
};

struct Scalar {
  static constexpr int kLanes = 1;
  // A long chain's elements per step of the range loop, as pairs of pairs of pairs of lanes: an
  // emulated multiply-add is several dependent operations, so eight independent chains keep the
  // core busy where four left it waiting (Log, Log2 and Atan 0.66-0.74 of the time with four, Sin
  // and Cos 0.80-0.84).
  static constexpr int kLongChains = 8;
  template <class T>
  using Vec = typename ScalarLanes<T>::type;

  // Element i: a narrower integer widened by its signedness, a half's bits zero-extended.
  template <class Elem>
  static Vec<LaneOf<Elem>> load(const Elem* p) {
    if constexpr (std::is_same_v<Elem, Half>) {
      return p->bits;
    } else if constexpr (std::is_same_v<Elem, Bool8>) {
      return I32x1(p->value);
    } else {
      return Vec<LaneOf<Elem>>(*p);
    }
  }
  // Stores the low bits of each lane that fit the element.
  template <class Elem, class V>
  static void store(V v, Elem* p) {
    if constexpr (std::is_same_v<V, I32x1>) {
      *p = static_cast<Elem>(v.v);
    } else if constexpr (std::is_same_v<Elem, Half>) {
      p->bits = static_cast<uint16_t>(v);
    } else {
      *p = v;
    }
  }
  // One lane never streams; the range loop names stream for every lane type alike.
  template <class Elem, class V>
  static void stream(V v, Elem* p) {
    store(v, p);
  }
  // The lane vector of consecutive indices from `first`.
  static I32x1 iota(int32_t first) { return first; }
};

template <>
struct LaneTraits<float> {
  using Lane = float;
  using Isa = Scalar;
};
template <>
struct LaneTraits<F32x1> {
  using Lane = float;
  using Isa = Scalar;
};
template <>
struct LaneTraits<I32x1> {
  using Lane = int32_t;
  using Isa = Scalar;
};
template <>
struct LaneTraits<uint32_t> {
  using Lane = uint32_t;
  using Isa = Scalar;
};
template <>
struct LaneTraits<double> {
  using Lane = double;
  using Isa = Scalar;
};
template <>
struct LaneTraits<int64_t> {
  using Lane = int64_t;
  using Isa = Scalar;
};
template <>
struct LaneTraits<uint64_t> {
  using Lane = uint64_t;
  using Isa = Scalar;
};

inline uint32_t bits_of(float x) { return __builtin_bit_cast(uint32_t, x); }
inline float float_of(uint32_t u) { return __builtin_bit_cast(float, u); }

// The same bits read as lanes of type T.
template <class T>
inline typename ScalarLanes<T>::type bit_cast_to(float x) {
  return __builtin_bit_cast(typename ScalarLanes<T>::type, x);
}
template <class T>
inline typename ScalarLanes<T>::type bit_cast_to(uint32_t x) {
  if constexpr (std::is_same_v<T, int32_t>) {
    return unwrap(x);
  } else {
    return __builtin_bit_cast(T, x);
  }
}

template <class T>
inline typename ScalarLanes<T>::type bit_cast_to(F32x1 x) {
  return bit_cast_to<T>(x.v);
}
template <class T>
inline typename ScalarLanes<T>::type bit_cast_to(I32x1 x) {
  return __builtin_bit_cast(T, x.v);
}

// The same lanes' truth for lanes of type T.
template <class T>
inline bool rebind_mask(bool m) {
  return m;
}

// int32 to float: the nearest float in the current rounding direction.
inline F32x1 convert_to_float(I32x1 x) { return static_cast<float>(x.v); }
// float to int32, truncated toward zero; NaN and values outside the int32 range give
// -2147483648, as the vector conversion instructions do.
inline I32x1 convert_to_int32(float x) {
  if (x >= -0x1p31f && x < 0x1p31f) return static_cast<int32_t>(x);
  return INT32_MIN;
}
// double to float: the nearest float in the current rounding direction.
inline F32x1 convert_to_float(double x) { return static_cast<float>(x); }
// The low 32 bits of a 64-bit lane, as an int32 lane.
inline I32x1 narrow_to_int32(int64_t x) { return static_cast<int32_t>(x); }
inline I32x1 narrow_to_int32(uint64_t x) { return static_cast<int32_t>(x); }

constexpr uint32_t kSignBit = 0x80000000u;

inline F32x1 flip_sign(float x) { return float_of(bits_of(x) ^ kSignBit); }
inline F32x1 clear_sign(float x) { return float_of(bits_of(x) & ~kSignBit); }
// The magnitude of x with the sign bit of s, as bits: NaNs keep their payload.
inline F32x1 copy_sign(float x, float s) {
  return float_of((bits_of(x) & ~kSignBit) | (bits_of(s) & kSignBit));
}
inline F32x1 set_sign(float x) { return float_of(bits_of(x) | kSignBit); }  // -|x|
inline bool is_nan(float x) { return x != x; }
template <class V>
inline V select(bool take_first, V first, V second) {
  return take_first ? first : second;
}
// a > b ? a : b and a < b ? a : b: the rule of the x86 max and min instructions, which give b
// when either operand is NaN and when the operands are equal (+0 and -0 included).
// On x86 the float forms are those instructions, one each without a branch (GCC turns the
// conditional into a branch around a blend, which costs a misprediction wherever the data are
// mixed); AArch64's fmax and fmin follow another rule, so there they stay the conditional.
template <bool kMax>
inline F32x1 max_or_min_of(float a, float b) {
#if defined(__aarch64__)
  if constexpr (kMax) {
    return a > b ? a : b;
  } else {
    return a < b ? a : b;
  }
#else
  float r;
  if constexpr (kMax) {
    SWATH_ONE_INSTRUCTION("maxss", "");
  } else {
    SWATH_ONE_INSTRUCTION("minss", "");
  }
  return r;
#endif
}
#undef SWATH_ONE_INSTRUCTION
inline F32x1 max_or_second(float a, float b) { return max_or_min_of<true>(a, b); }
inline F32x1 min_or_second(float a, float b) { return max_or_min_of<false>(a, b); }
inline double max_or_second(double a, double b) { return a > b ? a : b; }
inline double min_or_second(double a, double b) { return a < b ? a : b; }
inline int64_t max_or_second(int64_t a, int64_t b) { return a > b ? a : b; }
inline int64_t min_or_second(int64_t a, int64_t b) { return a < b ? a : b; }
// a * b + c rounded once, as the fused multiply-add instruction of the vector paths gives it,
// without one (baseline x86-64 has none): the product is exact in double, the sum is rounded
// to odd in double (the nearest double is moved one step toward zero when it was rounded away,
// then its last bit is set where the sum was inexact), and that rounded once to float is the
// exact value rounded once, since 53 >= 2 * 24 + 2 bits. Infinities and NaNs pass through.
// A double rounded to float, to nearest: on x86 the conversion instruction written over its
// operand's register, which the multiply-add below no longer needs (the compiler's own form
// zeroes a register for it first, one more instruction per conversion).
[[gnu::always_inline]] inline float narrowed(double x) {
#if defined(__x86_64__) && !defined(__clang__)  // clang takes no float output tied to a double
  float r;
#if defined(__AVX__)
  asm("vcvtsd2ss %1, %1, %0" : "=v"(r) : "v"(x));
#else
  asm("cvtsd2ss %0, %0" : "=x"(r) : "0"(x));
#endif
  return r;
#else
  return static_cast<float>(x);
#endif
}
[[gnu::noinline, gnu::cold]] inline float mul_add_rounded_to_odd(double p, float c, double s) {
  const double back = s - p;
  const double error = (p - (s - back)) + (static_cast<double>(c) - back);  // exact: s + error
  if (error == 0 || !(s - s == 0)) return static_cast<float>(s);
  uint64_t u = __builtin_bit_cast(uint64_t, s);
  if ((s > 0) != (error > 0)) u -= 1;  // one step toward zero: the magnitude's bits
  return static_cast<float>(__builtin_bit_cast(double, u | 1));
}
// Rounding the double sum to float gives the exact value rounded once wherever the sum is no
// float tie: a tie is a double, so the exact sum and its nearest double lie on one side of every
// tie but that one. Every tie has its low 28 bits clear (a tie between normal floats is bit 28
// alone, one between subnormals has more zeros), so a sum with any of them set (nearly every sum)
// rounds at once; that test comes first, inline, one branch the processor predicts, off the chain
// of dependent operations. Of the rest, a float of the normal range (exact sums often are one)
// and zero also round at once (a nonzero sum is at least 2^-298, so its exponent field is never
// zero: the doubled bits less one leave zero's field all ones and no other below the smallest
// normal's); ties and the subnormal range round to odd out of line.
[[gnu::always_inline]] inline F32x1 mul_add(float a, float b, float c) {
  const double p = static_cast<double>(a) * static_cast<double>(b);
  const double s = p + static_cast<double>(c);
  const uint64_t sBits = __builtin_bit_cast(uint64_t, s);
  constexpr uint64_t kTie = uint64_t{1} << 28;
  constexpr uint64_t kSmallestNormalExponent = 1023 - 126;
  if ((sBits & (kTie - 1)) != 0) [[likely]]
    return narrowed(s);
  if ((sBits & kTie) == 0 && ((sBits << 1) - 1) >> 53 >= kSmallestNormalExponent)
    return narrowed(s);
  return mul_add_rounded_to_odd(p, c, s);
}
// One correctly rounded square root, the instruction itself (sqrtss, FSQRT on AArch64), written
// over its operand's register: as the compiler's own square root it would be moved into the arm
// of a select that uses it, a branch on the data where the select's lanes are mixed (Asin and
// Acos between |x| <= 1/2 and above), since a square root is not taken where it might trap.
inline F32x1 sqrt_rounded(float x) {
  float r;
#if defined(__aarch64__)
  asm("fsqrt %s0, %s1" : "=w"(r) : "w"(x));
#elif defined(__AVX__)
  asm("vsqrtss %1, %1, %0" : "=v"(r) : "v"(x));
#else
  asm("sqrtss %0, %0" : "=x"(r) : "0"(x));
#endif
  return r;
}

// Unbiased exponent; 128 for infinities and NaNs.
inline int exponent_of(uint32_t u) { return static_cast<int>((u >> 23) & 0xff) - 127; }

// For |x| >= 2^23, infinities and NaNs the roundings return x. A NaN comes back quiet (x + x),
// as the vector rounding instructions return it, so every path gives the same bits.
inline F32x1 integral_passthrough(float x) { return is_nan(x) ? x + x : x; }

// Rounds to an integral value in a fixed direction, whatever the rounding mode: clears the
// fraction bits (toward zero), then steps one unit away from zero on the side the direction
// points to when a fraction was cleared. Zeros and results of magnitude below 1 keep the sign.
template <Toward kDirection>
inline F32x1 directed_integral(float x) {
  uint32_t u = bits_of(x);
  const int e = exponent_of(u);
  if (e >= 23) return integral_passthrough(x);
  const bool negative = u & kSignBit;
  const bool away =
      (kDirection == Toward::negative && negative) || (kDirection == Toward::positive && !negative);
  if (e >= 0) {
    const uint32_t fraction = 0x007fffffu >> e;
    if ((u & fraction) == 0) return x;
    if (away) u += fraction;  // carries into the integer part: one unit further out
    return float_of(u & ~fraction);
  }
  if ((u << 1) == 0) return x;                                  // ±0
  return float_of((u & kSignBit) | (away ? 0x3f800000u : 0u));  // ±1 or ±0
}

inline F32x1 floor_integral(float x) { return directed_integral<Toward::negative>(x); }
inline F32x1 ceil_integral(float x) { return directed_integral<Toward::positive>(x); }
inline F32x1 trunc_integral(float x) { return directed_integral<Toward::zero>(x); }

// In the current rounding direction (to nearest, ties to even, by default). Adding and
// subtracting 2^23 with the sign of x leaves the rounded integral value, because every float
// of magnitude in [2^23, 2^24) is an integer; the sign of x is put back so that zeros keep it.
inline F32x1 round_integral(float x) {
  if (!(clear_sign(x) < 0x1p23f)) return integral_passthrough(x);
  const float shift = float_of(bits_of(0x1p23f) | (bits_of(x) & kSignBit));
  const float r = (x + shift) - shift;
  return float_of((bits_of(r) & ~kSignBit) | (bits_of(x) & kSignBit));
}

// ---- For the trigonometric reductions ------------------------------------------------------
// Exclusive or of int32 lanes (the vector layers have it), table[index] in each lane (a gather on
// the vector layers), and whether a mask holds in some lane (so that a rare path is skipped where
// no lane needs it).
inline I32x1 operator^(I32x1 a, I32x1 b) { return unwrap(wrap(a) ^ wrap(b)); }
inline bool any_lane(bool m) { return m; }
inline uint32_t lookup(const uint32_t* table, uint32_t index) { return table[index]; }

}  // namespace
}  // namespace swath

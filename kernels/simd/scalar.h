// One-lane float helpers: the reference form of every lane operation, and the tail of every
// vector loop. Rounding works on the bit pattern, because floorf and friends are library calls
// at baseline x86-64 and the library calls nothing.
//
// Like the rest of the lane layer this header is compiled into each instruction set's unit;
// the anonymous namespace gives every unit its own copy, so code built with -mavx512f never
// stands in for the baseline copy.
#pragma once

#include <cstdint>

namespace swath {
namespace {

struct Scalar {
  static constexpr int kLanes = 1;
  static constexpr int kUnroll = 1;
};

inline uint32_t bits_of(float x) { return __builtin_bit_cast(uint32_t, x); }
inline float float_of(uint32_t u) { return __builtin_bit_cast(float, u); }

constexpr uint32_t kSignBit = 0x80000000u;

inline float flip_sign(float x) { return float_of(bits_of(x) ^ kSignBit); }
inline float clear_sign(float x) { return float_of(bits_of(x) & ~kSignBit); }
inline bool is_nan(float x) { return x != x; }
inline float select(bool take_first, float first, float second) {
  return take_first ? first : second;
}
// a > b ? a : b and a < b ? a : b: the rule of the x86 max and min instructions, which give b
// when either operand is NaN and when the operands are equal (+0 and -0 included).
inline float max_or_second(float a, float b) { return a > b ? a : b; }
inline float min_or_second(float a, float b) { return a < b ? a : b; }
// One correctly rounded square root (sqrtss; -fno-math-errno keeps it a single instruction).
inline float sqrt_rounded(float x) { return __builtin_sqrtf(x); }

// Unbiased exponent; 128 for infinities and NaNs.
inline int exponent_of(uint32_t u) { return static_cast<int>((u >> 23) & 0xff) - 127; }

// For |x| >= 2^23, infinities and NaNs the roundings return x. A NaN comes back quiet (x + x),
// as the vector rounding instructions return it, so every path gives the same bits.
inline float integral_passthrough(float x) { return is_nan(x) ? x + x : x; }

enum class Toward { negative, positive, zero };

// Rounds to an integral value in a fixed direction, whatever the rounding mode: clears the
// fraction bits (toward zero), then steps one unit away from zero on the side the direction
// points to when a fraction was cleared. Zeros and results of magnitude below 1 keep the sign.
template <Toward kDirection>
inline float directed_integral(float x) {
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

inline float floor_integral(float x) { return directed_integral<Toward::negative>(x); }
inline float ceil_integral(float x) { return directed_integral<Toward::positive>(x); }
inline float trunc_integral(float x) { return directed_integral<Toward::zero>(x); }

// In the current rounding direction (to nearest, ties to even, by default). Adding and
// subtracting 2^23 with the sign of x leaves the rounded integral value, because every float
// of magnitude in [2^23, 2^24) is an integer; the sign of x is put back so that zeros keep it.
inline float round_integral(float x) {
  if (!(clear_sign(x) < 0x1p23f)) return integral_passthrough(x);
  const float shift = float_of(bits_of(0x1p23f) | (bits_of(x) & kSignBit));
  const float r = (x + shift) - shift;
  return float_of((bits_of(r) & ~kSignBit) | (bits_of(x) & kSignBit));
}

}  // namespace
}  // namespace swath

// The exponential and the logarithms the kernels call, written once over the lane type from
// single IEEE operations and the lane layer's fused multiply-add (exact on every path, emulated
// on the scalar one), inline: the scalar, AVX2 and AVX-512 paths give the same bits for every
// input. Coefficients: scripts/math/exp_log_coefficients.sollya (binary32 minimax fits).
//
//   exp    x = k ln2 + r, k = x / ln2 rounded to an integer (by adding 1.5 * 2^23 in the fused
//          step), r + rLow = x - k ln2 in fused steps with ln2 in two parts (the first exact), so
//          |r| <= ln2 / 2; e^r = 1 + (r + (r^2 q(r) + rLow)), q of degree 4 (fitted error
//          1.2e-8), and p 2^k rounded once, also into the subnormals and to infinity (AVX-512's
//          scalef, elsewhere two multiplications, the first exact). x is held to [-104, 89]
//          first: from 88.72283935546875 up the result is +inf, below -104 exactly +0, and tiny
//          x give exactly 1. Largest error 0.954 ulp (the last addition and the rounding of
//          r + (...)). A NaN gives the same NaN, quieted, on every path (each operation passes
//          its NaN operand on). exp_at_most_zero gives the same bits for x <= 0 and NaN without
//          the upper bound and the scaling up, for callers that use no other lanes.
//   log    x = 2^e m, m in [3/4, 3/2) (AVX-512's getexp and getmant; elsewhere from the bit
//          pattern, subnormals scaled by 2^23 first), f = m - 1 exact; ln(1 + f) = f + f^2
//          P(f), P of degree 7 (fitted error 7.6e-8 relative), rounded once, and e ln2 added in
//          one fused step (ln2 rounded: its error is below 0.07 ulp of the result for every
//          e). Largest error 1.70 ulp over every input (the fit, and the two roundings).
//   log2   the same ln(1 + f), times log2(e) plus e in one fused step: exactly e at every
//          power of two (f = 0). Largest error 3.05 ulp (below 3/4, where e = -1 nearly cancels
//          it).
//   log10  ln(1 + f) = f - f^2 / 2 + f^3 Q(f), Q of degree 8 (fitted error 4.8e-9), the square
//          carried exactly; e log10(2) + f log10(e) as an exact sum of two floats (the
//          product's error from a fused step, the sum's from a fast two-sum), the smaller terms
//          added to the low part, one rounding last: largest error 0.94 ulp (the final
//          rounding, the fit, the low part's roundings).
//   The logarithms give -inf at ±0, +inf at +inf, and the quiet NaN 0xFFC00000 (x86's default
//   NaN, AVX-512's fixupimm gives it) for every negative input, -inf and every NaN, on every
//   path.
#pragma once

#include <cstdint>

#include "kernels/math/polynomial.h"
#include "kernels/simd/scalar.h"

namespace swath {
namespace {
namespace math {

// From scripts/math/exp_log_coefficients.sollya.
constexpr float kExpTail[] = {0x1p-1f, 0x1.5554dep-3f, 0x1.55556cp-5f, 0x1.120ae2p-7f,
                              0x1.6ca9c8p-10f};
constexpr float kLogTail[] = {-0x1.000004p-1f, 0x1.5555d2p-2f, -0x1.ffef3p-3f,  0x1.992e4p-3f,
                              -0x1.575a6p-3f,  0x1.31819ap-3f, -0x1.f9c014p-4f, 0x1.debf4p-5f};
constexpr float kLogTailFine[] = {0x1.555556p-2f, -0x1.000028p-2f, 0x1.9999d2p-3f,
                                  -0x1.55353p-3f, 0x1.24415ap-3f,  -0x1.02fff4p-3f,
                                  0x1.de24d8p-4f, -0x1.859baap-4f, 0x1.5b5f98p-5f};
constexpr float kLn2 = 0x1.62e43p-1f;  // ln 2 rounded
// Leading parts of 16 significant bits: k times them is exact for |k| < 256.
constexpr float kLn2Hi = 0x1.62e4p-1f;
constexpr float kLn2Lo = 0x1.7f7d1cp-20f;
constexpr float kLog10Of2Hi = 0x1.3442p-2f;
constexpr float kLog10Of2Lo = -0x1.95ec1p-19f;
constexpr float kLog2e = 0x1.715476p0f;
constexpr float kLog10e = 0x1.bcb7b2p-2f;
constexpr float kLog10eLo = -0x1.5b235ep-27f;

constexpr float kRoundingShift = 0x1.8p23f;  // adding it rounds |v| < 2^22 to an integer
constexpr float kExpFrom = -104.0f;          // below: +0 (e^-104 is below 2^-150)
constexpr float kExpTo = 89.0f;              // above 88.7228394: +inf
constexpr float kInf = __builtin_inff();
constexpr float kLogNaN = -__builtin_nanf("");  // 0xFFC00000

// p 2^k rounded once, for p in [0.7, 1.5] and integral k in [-150, 128] (in [-150, 0] where
// kAtMostZero): the layer's own instruction where it has one, else in two multiplications,
// 2^(k-1) * 2 above k = 0 and 2^(k+64) * 2^-64 below, the first exact; k's bits are the low bits
// of `shifted`.
template <bool kAtMostZero, class V>
[[gnu::always_inline]] inline V scaled_by_power_of_two(V p, V k, V shifted) {
  if constexpr (requires { scale_by_power_of_two(p, k); }) {
    return scale_by_power_of_two(p, k);
  } else {
    using U = Rebind<uint32_t, V>;
    const U bits = bit_cast_to<uint32_t>(shifted);
    if constexpr (kAtMostZero) {
      return (p * bit_cast_to<float>(shift_left<23>(bits + U(191u - 0x4B400000u)))) * V(0x1p-64f);
    } else {
      const auto up = k > V(0.0f);
      const U field = shift_left<23>(
          bits + select(rebind_mask<uint32_t>(up), U(126u - 0x4B400000u), U(191u - 0x4B400000u)));
      return (p * bit_cast_to<float>(field)) * select(up, V(2.0f), V(0x1p-64f));
    }
  }
}

// e^x for x already held to [-104, 89] (or NaN).
template <bool kAtMostZero, class V>
[[gnu::always_inline]] inline V exp_of_held(V xc) {
  const V shifted = mul_add(xc, V(kLog2e), V(kRoundingShift));  // 1.5 * 2^23 + k
  const V k = shifted - V(kRoundingShift);
  // r + rLow = x - k ln2: the first step is exact, and so is r1 - r (r is r1 moved by less
  // than 2^-12 of itself).
  const V r1 = mul_add(k, V(-kLn2Hi), xc);
  const V r = mul_add(k, V(-kLn2Lo), r1);
  const V rLow = mul_add(k, V(-kLn2Lo), r1 - r);
  const V p = V(1.0f) + (r + mul_add(r * r, polynomial(r, kExpTail), rLow));
  return scaled_by_power_of_two<kAtMostZero>(p, k, shifted);
}

template <class V>
[[gnu::always_inline]] inline V exp(V x) {
  // The constant first: a NaN x passes through both (the second operand is returned).
  return exp_of_held<false>(max_or_second(V(kExpFrom), min_or_second(V(kExpTo), x)));
}

// exp(x) bit for bit where x <= 0 or x is NaN, in fewer steps (no upper bound to hold x to, and
// no scaling up); any other x gives some value, for callers that discard it there.
template <class V>
[[gnu::always_inline]] inline V exp_at_most_zero(V x) {
  return exp_of_held<true>(max_or_second(V(kExpFrom), x));
}

template <class V>
struct LogParts {
  V e;  // x = 2^e (1 + f)
  V f;  // in [-1/4, 1/2), exact
};

// x = 2^e m, m in [3/4, 3/2), for positive finite x, subnormals included: the layer's own
// instructions where it has them, else from the bit pattern (subnormals scaled by 2^23 first).
// Other inputs give parts the callers replace.
template <class V>
[[gnu::always_inline]] inline LogParts<V> log_parts(V x) {
  if constexpr (requires {
                  fraction_near_one(x);
                  binary_exponent(x);
                }) {
    const V m = fraction_near_one(x);
    const V e = binary_exponent(x) + select(m < V(1.0f), V(1.0f), V(0.0f));
    return {e, m - V(1.0f)};
  } else {
    using I = Rebind<int32_t, V>;
    const auto subnormal = x < V(0x1p-126f);
    const V scaled = select(subnormal, x * V(0x1p23f), x);
    // The bits less those of 3/4, floored to a multiple of 2^23: e in the exponent field.
    const I bits = bit_cast_to<int32_t>(scaled);
    const I eField = (bits - I(0x3f400000)) & I(static_cast<int32_t>(0xff800000u));
    const V m = bit_cast_to<float>(bits - eField);
    const I unscale = select(rebind_mask<int32_t>(subnormal), I(23 << 23), I(0));
    return {convert_to_float(eField - unscale) * V(0x1p-23f), m - V(1.0f)};
  }
}

// ln(1 + f) = f + f^2 P(f), rounded once at the end.
template <class V>
[[gnu::always_inline]] inline V log1p_reduced(V f) {
  return mul_add(f * f, polynomial(f, kLogTail), f);
}

// -inf at ±0, +inf at +inf, the quiet NaN 0xFFC00000 below 0, at -inf and for NaN; r
// elsewhere: the layer's own instruction where it has one.
template <class V>
[[gnu::always_inline]] inline V log_special(V x, V r) {
  if constexpr (requires { with_log_specials(x, r); }) {
    return with_log_specials(x, r);
  } else {
    const V positive = select(x == V(kInf), x, r);
    return select(x > V(0.0f), positive, select(x == V(0.0f), V(-kInf), V(kLogNaN)));
  }
}

template <class V>
[[gnu::always_inline]] inline V log(V x) {
  const LogParts<V> l = log_parts(x);
  return log_special(x, mul_add(l.e, V(kLn2), log1p_reduced(l.f)));
}

// ln(1 + f) log2(e) + e: exactly e where f = 0.
template <class V>
[[gnu::always_inline]] inline V log2(V x) {
  const LogParts<V> l = log_parts(x);
  return log_special(x, mul_add(log1p_reduced(l.f), V(kLog2e), l.e));
}

template <class V>
[[gnu::always_inline]] inline V log10(V x) {
  const LogParts<V> l = log_parts(x);
  // ln(1 + f) = f + half + halfError + cube Q(f): -f^2 / 2 exactly as half + halfError.
  const V square = l.f * l.f;
  const V half = square * V(-0.5f);
  const V halfError = mul_add(l.f, l.f, flip_sign(square)) * V(-0.5f);
  const V rest = mul_add(square * l.f, polynomial(l.f, kLogTailFine), halfError);
  // high + sumError = e log10(2)hi + f log10(e) exactly: e log10(2)hi is exact, and where
  // e != 0 it outweighs the product (|f log10 e| < 0.22), so the fast two-sum holds.
  const V lead = l.e * V(kLog10Of2Hi);
  const V product = l.f * V(kLog10e);
  const V productError = mul_add(l.f, V(kLog10e), flip_sign(product));
  const V high = lead + product;
  const V sumError = product - (high - lead);
  const V low =
      mul_add(half, V(kLog10e),
              mul_add(rest, V(kLog10e),
                      mul_add(l.f, V(kLog10eLo), mul_add(l.e, V(kLog10Of2Lo), productError))));
  return log_special(x, high + (sumError + low));
}

}  // namespace math
}  // namespace
}  // namespace swath

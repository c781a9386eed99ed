// Sine, cosine and tangent over the lane type: single IEEE operations and the lane layer's fused
// multiply-add (exact on every path, emulated on the scalar one), so the scalar, AVX2 and AVX-512
// paths give the same bits for every input. Each is within 3.5 ULP of the true value for every
// float (the largest errors, over all of them, are in the README's accuracy table).
//
//   reduction  x = j pi/2 + r, with j even for sin (x = n pi + r), odd for cos (x = (n + 1/2) pi
//              + r) and any integer for tan, so that |r| <= pi/2 (pi/4 for tan). Below 2^17
//              (kMediumLimit) j is x (2/pi) rounded with a shift constant, and r = x - j pi/2
//              with pi/2 in three positive parts (Cody-Waite): the first step is exact, the
//              second and third round once each. From 2^17 on, and for infinities and NaNs, the
//              lane is reduced by its own exponent (Payne-Hanek): x = m 2^(e-23), and m times
//              the 96 bits of 2/pi that matter at that exponent (looked up per lane, multiplied
//              in 16-bit limbs with integer lane arithmetic) gives x (2/pi) modulo 4 to 2^-62,
//              which is rounded to j and the fraction, times pi/2 (rounded once). Every lane is
//              reduced by its own magnitude alone: the second reduction runs, out of line, only
//              where some lane of the vector needs it, and is selected lane by lane.
//   sin, cos   sin x = +-sin r on [-pi/2, pi/2]: r - r^3 P(r^2), P of degree 3 (relative error
//              of the fit 6.2e-9), in one last fused step; the sign flips with the parity of n.
//              Cos reduces -|x|, so its r comes negated and cos x = (-1)^n sin r.
//   tan        tan x = t for even j and -1 / t for odd j, t = tan r = r + r^3 T(r^2) on
//              [-pi/4, pi/4], T of degree 5 (fit within 1.8e-8): one division.
//   error      the rounding of r (within a unit of r, relative to r, since the floats nearest
//              a multiple of pi/2 below 2^17 stay far enough from it; tan r doubles it near
//              pi/4), the polynomials' last steps and, for tan, the division: at most 2.11
//              (sin, cos) and 3.07 ULP (tan) over every float.
//   zeros      every step keeps the sign of a zero x (the parts of pi/2 are positive, and the
//              cubic term is formed so that its product with a zero r keeps r's sign), so
//              sin(-0) = tan(-0) = -0 with no test.
//   chains     several vectors at once (kLongChain): each is one long chain of dependent
//              steps, and interleaved the core overlaps them (Sin 1.17, Cos 1.11 and Tan 1.17
//              times as fast on AVX-512 with four).
//
// Special values: sin(+-0) = +-0, tan(+-0) = +-0, cos(+-0) = 1; infinities and NaNs give the
// default quiet NaN (0x7FC00000) on every path, whatever the NaN's sign and payload.
//
// Coefficients and the bits of 2/pi: scripts/math/trig_coefficients.sh (Sollya's fpminimax for
// binary32 coefficients, mpmath for 2/pi).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "kernels/math/polynomial.h"
#include "kernels/simd/lane_pair.h"
#include "kernels/simd/scalar.h"

namespace swath {
namespace {
namespace math {

namespace trig {

constexpr float kNaN = __builtin_nanf("");
constexpr float kInf = __builtin_inff();
// The main reduction's range: below it j * kHalfPiA is exact and the rounded second step stays
// within half a unit of r.
constexpr float kMediumLimit = 0x1p17f;
constexpr int kLargeExponentField = 127 + 17;  // the biased exponent of kMediumLimit

// 1.5 2^23: adding it rounds a float below 2^22 to an integer, whose parity is then the last
// bit of the sum.
constexpr float kShift = 0x1.8p23f;
constexpr float kTwoOverPi = 0x1.45f306p-1f;
constexpr float kOneOverPi = 0x1.45f306p-2f;
// pi/2 = kHalfPiA + kHalfPiB + kHalfPiC + O(2^-73): the first two truncated to 24 bits, the
// third the float nearest what is left, so all three are positive and each step x - j part of
// the reduction keeps the sign of a zero x.
constexpr float kHalfPiA = 0x1.921fb4p+0f;
constexpr float kHalfPiB = 0x1.4442dp-24f;
constexpr float kHalfPiC = 0x1.84698ap-48f;

// sin r = r - r^3 P(r^2) on [-pi/2, pi/2] (P the fit's terms negated), and tan r = r + r^3 T(r^2)
// on [-pi/4, pi/4].
constexpr float kSinHalfPi[] = {0x1.55554cp-3f, -0x1.110edap-7f, 0x1.9f70e8p-13f, -0x1.5dc80cp-19f};
constexpr float kTanQuarterPi[] = {0x1.5554dcp-2f, 0x1.112e48p-3f, 0x1.b57998p-5f,
                                   0x1.90c246p-6f, 0x1.929a74p-9f, 0x1.347a42p-7f};

// The binary expansion of 2/pi, 32 bits a word, from the first bit after the point.
constexpr uint32_t kTwoOverPiBits[] = {0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0,
                                       0xdb629599, 0x3c439041, 0xfe5163ab, 0xdebbc561};

// For each biased exponent field E from kLargeExponentField to 255, the 96 bits
// floor(2/pi 2^(E - 56)) modulo 2^96, high word first: a float m 2^(E - 150) (m the 24-bit
// significand) times 2/pi is m times them, in units of 2^-94, modulo 4.
constexpr int kLargeRows = 256 - kLargeExponentField;
struct TwoOverPiRows {
  uint32_t high[kLargeRows], middle[kLargeRows], low[kLargeRows];
};
constexpr uint32_t two_over_pi_bits(int position) {  // bit `position` after the point, from 1
  if (position < 1) return 0;                        // 2/pi < 1
  const int index = (position - 1) / 32;
  if (index >= static_cast<int>(std::size(kTwoOverPiBits))) return 0;
  return (kTwoOverPiBits[index] >> (31 - (position - 1) % 32)) & 1u;
}
constexpr TwoOverPiRows make_two_over_pi_rows() {
  TwoOverPiRows rows{};
  for (int row = 0; row < kLargeRows; ++row) {
    const int lowest = kLargeExponentField + row - 56;  // the unit bit sits at this position
    uint32_t* words[] = {rows.low + row, rows.middle + row, rows.high + row};
    for (int bit = 0; bit < 96; ++bit)
      *words[bit / 32] |= two_over_pi_bits(lowest - bit) << (bit % 32);
  }
  return rows;
}
constexpr TwoOverPiRows kTwoOverPiRows = make_two_over_pi_rows();
// pi/2 2^-62 in two parts, each the float nearest what is left: the fraction's units back to
// radians.
constexpr float kHalfPiUnitHigh = 0x1.921fb6p-62f;
constexpr float kHalfPiUnitLow = -0x1.777a5cp-87f;

template <class V>
using U32 = Rebind<uint32_t, V>;

template <class V>
[[gnu::always_inline]] inline V xor_bits(V x, U32<V> bits) {
  return bit_cast_to<float>(bit_cast_to<uint32_t>(x) ^ bits);
}

// sin r for |r| <= pi/2 + a little, in one last rounding; -r^3 as r (0 - r^2), so that the
// product keeps the sign of a zero r (P(0) > 0).
template <class V>
[[gnu::always_inline]] inline V sin_half_pi(V r) {
  const V z = r * r;
  return mul_add(r * (V(0.0f) - z), polynomial(z, kSinHalfPi), r);
}

// The reduced argument of a lane, x = j pi/2 + r, and the sign bit that the function's value on
// r takes (sin, cos) or the parity of j in the sign bit (tan).
template <class V>
struct Reduced {
  V r;
  U32<V> sign;
};

// kStep 2 and kOffset 0: j even (sin); 2 and 1: j odd (cos), where x is -|x| and r comes
// negated (r = (n + 1/2) pi - |x|); 1 and 0: any j (tan). For |x| < kMediumLimit.
template <int kStep, int kOffset, class V>
[[gnu::always_inline]] inline Reduced<V> reduce_medium(V x) {
  // x = j pi/2 + r, as x = h pi + r with h = j / 2 for the even and odd j of sin and cos (the
  // parts of pi are twice those of pi/2, exactly).
  constexpr float kPart = kOffset == 1 ? kStep : -kStep;  // x is -|x| for cos
  V h, shifted;
  if constexpr (kStep == 1) {
    shifted = mul_add(x, V(kTwoOverPi), V(kShift));
    h = shifted - V(kShift);
  } else if constexpr (kOffset == 0) {
    shifted = mul_add(x, V(kOneOverPi), V(kShift));
    h = shifted - V(kShift);
  } else {
    // n = |x|/pi - 1/2 rounded, h = n + 1/2; the tie of 0 goes to n = 0 (cos(0) from r = pi/2).
    shifted = mul_add(x, V(-kOneOverPi), V(-0.5f)) + V(kShift);
    h = (shifted - V(kShift)) + V(0.5f);
  }
  // The first step is exact; the second and third round once each.
  const V r1 = mul_add(h, V(kPart * kHalfPiA), x);
  const V r = mul_add(h, V(kPart * kHalfPiC), mul_add(h, V(kPart * kHalfPiB), r1));
  return {r, shift_left<31>(bit_cast_to<uint32_t>(shifted))};  // n's or j's parity
}

// The same for any finite a = |x| >= kMediumLimit, r rounded once from the fraction to 2^-62.
// Other lanes give some value, never a fault.
template <int kStep, int kOffset, class V>
inline Reduced<V> reduce_large(V a) {
  using U = U32<V>;
  using I = Rebind<int32_t, V>;
  const U bits = bit_cast_to<uint32_t>(a);
  const U field = shift_right<23>(bits);
  const U row = select(field > U(kLargeExponentField - 1), field - U(kLargeExponentField), U(0));
  const U m = (bits & U(0x7fffff)) | U(0x800000);
  const U mLow = m & U(0xffff), mHigh = shift_right<16>(m);
  const U words[] = {lookup(kTwoOverPiRows.low, row), lookup(kTwoOverPiRows.middle, row),
                     lookup(kTwoOverPiRows.high, row)};
  U limb[6];
  for (int k = 0; k < 3; ++k) {
    limb[2 * k] = words[k] & U(0xffff);
    limb[2 * k + 1] = shift_right<16>(words[k]);
  }
  // m limb: 16-bit limbs of the product modulo 2^96, column by column; each column sums four
  // 16-bit halves of products and a carry, far from overflowing.
  U low[6], high[6], lowH[6], highH[6];  // halves of mLow * limb and mHigh * limb
  for (int k = 0; k < 6; ++k) {
    const U p = mLow * limb[k];
    low[k] = p & U(0xffff);
    high[k] = shift_right<16>(p);
    const U q = mHigh * limb[k];  // below 2^24
    lowH[k] = q & U(0xffff);
    highH[k] = shift_right<16>(q);
  }
  U column[6];
  U carry(0);
  for (int k = 0; k < 6; ++k) {
    U c = low[k] + carry;
    if (k >= 1) c = c + high[k - 1] + lowH[k - 1];
    if (k >= 2) c = c + highH[k - 2];
    column[k] = c;
    carry = shift_right<16>(c);
  }
  // x 2/pi modulo 4 in units of 2^-62: two integer bits and 62 of fraction.
  U top = shift_left<16>(column[5]) + (column[4] & U(0xffff));
  const U next = shift_left<16>(column[3]) + (column[2] & U(0xffff));
  // j: the nearest integer congruent to kOffset modulo kStep; the fraction is then below
  // kStep / 2 in magnitude.
  constexpr uint32_t kUnit = 1u << 30;  // 1 in the top word
  if constexpr (kOffset == 1) top = top - U(kUnit);
  const U rounded = (top + U(kStep * kUnit / 2)) & U(~(kStep * kUnit - 1));
  const I fraction = bit_cast_to<int32_t>(top - rounded);  // in units of 2^-30
  U sign;
  if constexpr (kStep == 1) {
    sign = shift_left<1>(rounded);  // j's parity
  } else {
    sign = rounded & U(0x80000000u);  // n's parity
    if constexpr (kOffset == 1) sign = sign ^ U(0x80000000u);
  }
  // The 62-bit fraction f 2^32 + next as a float pair: high + low exactly, then times pi/2.
  const V f = convert_to_float(fraction);
  const V fRest = convert_to_float(fraction - convert_to_int32(f));  // below 2^7
  const V nextHigh = convert_to_float(bit_cast_to<int32_t>(shift_right<8>(next))) * V(0x1p8f);
  const V nextLow = convert_to_float(bit_cast_to<int32_t>(next & U(0xff)));
  const V scaled = f * V(0x1p32f);
  const V sum = scaled + nextHigh;  // and its rounding error exactly (two-sum)
  const V back = sum - scaled;
  const V error = (scaled - (sum - back)) + (nextHigh - back);
  const V rest = mul_add(fRest, V(0x1p32f), error + nextLow);
  const V tail = mul_add(sum, V(kHalfPiUnitLow), rest * V(kHalfPiUnitHigh));
  const V r = mul_add(sum, V(kHalfPiUnitHigh), tail);
  return {r, sign};
}

// The lanes at or above kMediumLimit of x, from the large reduction, over `value` (the default
// NaN for infinities and NaNs). Out of line: only vectors with such a lane come here, and the
// vector loop stays small enough to keep its constants in registers.
template <int kStep, int kOffset, bool kOdd, class V, class Eval>
[[gnu::noinline, gnu::cold]] V large_lanes(V x, V value, const Eval& eval);
// Pairs of vectors (kLongChain): each vector on its own.
template <int kStep, int kOffset, bool kOdd, class V, class Eval>
inline VectorPair<V> large_lanes(VectorPair<V> x, VectorPair<V> value, const Eval& eval) {
  return pair_of(large_lanes<kStep, kOffset, kOdd>(x.first, value.first, eval),
                 large_lanes<kStep, kOffset, kOdd>(x.second, value.second, eval));
}
template <int kStep, int kOffset, bool kOdd, class V, class Eval>
V large_lanes(V x, V value, const Eval& eval) {
  using I = Rebind<int32_t, V>;
  const V a = clear_sign(x);
  const auto large = bit_cast_to<int32_t>(a) > I((kLargeExponentField << 23) - 1);
  V other = eval(reduce_large<kStep, kOffset>(a));
  if constexpr (kOdd) other = xor_bits(other, bit_cast_to<uint32_t>(x) & U32<V>(0x80000000u));
  return select(rebind_mask<float>(large), select(a < V(kInf), other, V(kNaN)), value);
}

// x's value from both reductions: eval(Reduced) on the medium one (of `medium`: x or -|x|), and
// where some lane needs it the large one, selected for exactly the lanes at or above
// kMediumLimit. kOdd: the large one works on |x| and the sign of x joins the value's.
template <int kStep, int kOffset, bool kOdd, class V, class Eval>
[[gnu::always_inline]] inline V evaluate(V x, V medium, const Eval& eval) {
  const V value = eval(reduce_medium<kStep, kOffset>(medium));
  using I = Rebind<int32_t, V>;
  // |x| >= 2^17, infinities and NaNs; read from -|x| where that is what the reduction takes.
  constexpr int32_t kLimitBits = (kLargeExponentField << 23) - 1;
  const auto large = kOffset == 1 ? bit_cast_to<int32_t>(medium) > I(INT32_MIN | kLimitBits)
                                  : bit_cast_to<int32_t>(clear_sign(x)) > I(kLimitBits);
  if (!any_lane(large)) [[likely]]
    return value;
  return large_lanes<kStep, kOffset, kOdd>(x, value, eval);
}

}  // namespace trig

template <class V>
[[gnu::always_inline]] inline V sin(V x) {
  using namespace trig;
  return evaluate<2, 0, true>(x, x,
                              [](const auto& e) { return xor_bits(sin_half_pi(e.r), e.sign); });
}

template <class V>
[[gnu::always_inline]] inline V cos(V x) {
  using namespace trig;
  return evaluate<2, 1, false>(x, set_sign(x),
                               [](const auto& e) { return xor_bits(sin_half_pi(e.r), e.sign); });
}

template <class V>
[[gnu::always_inline]] inline V tan(V x) {
  using namespace trig;
  return evaluate<1, 0, true>(x, x, [](const auto& e) {
    using W = std::remove_cvref_t<decltype(e.r)>;  // V, or one vector of a pair (large lanes)
    const W z = e.r * e.r;
    const W t = mul_add(e.r * z, polynomial(z, kTanQuarterPi), e.r);
    const auto odd = bit_cast_to<int32_t>(e.sign) < Rebind<int32_t, W>(0);
    const auto oddF = rebind_mask<float>(odd);
    return select(oddF, W(-1.0f), t) / select(oddF, t, W(1.0f));
  });
}

}  // namespace math
}  // namespace
}  // namespace swath

// Hyperbolic kernels: our own argument reductions and polynomials, written once over the lane
// type with nothing but single IEEE operations and the lane layer's fused multiply-add
// (mul_add, exact on every path, emulated on the scalar one), no SLEEF: the scalar, AVX2 and
// AVX-512 paths give the same bits for every input. Each is within 3 ULP of the true value;
// Sinh, Asinh and Atanh are odd and Cosh even bit for bit (only |x| reaches the arithmetic), and
// Sinh, Asinh and Atanh give x itself below 2^-12, where the next term of the series is below
// half a unit.
//
//   sinh, cosh   a = |x| = k ln2 + r, k = floor(a / ln2), r in [0, ln2): e^+-a / 4 =
//                2^(+-k-2) (cosh r +- sinh r), cosh r and sinh r from an even and an odd
//                polynomial, so sinh a / 2 and cosh a / 2 are sums of terms of one sign, scaled
//                by 2^(k-2) +- 2^(-k-2). The halves are doubled last, so the result overflows
//                only where the true value does (|x| about 89.4159). Where k = 0 sinh is sinh r
//                itself.
//   asinh, acosh ln y, y = a + sqrt(a^2 +- 1), as e ln2 + 2 atanh(s) with s = (y - 2^e) /
//                (y + 2^e) where y >= 2, and below 2, where that would cancel, s = tanh of half
//                the result: a / (1 + sqrt(a^2 + 1)) and sqrt(x^2 - 1) / (x + 1), carried with
//                their rounding errors. One square root and one division. From 2^12 y = 2|x|
//                (the rest is below 2^-26 relative).
//   atanh        ln((1 + a) / (1 - a)) / 2 = (e ln2 + 2 atanh(s)) / 2, where 2^e is the power
//                of two that brings the quotient into [1, 2) and s = (m - 1) / (m + 1) for that
//                quotient m, formed from 1 + a and 1 - a and their rounding errors (s = a where
//                e = 0), with a single division.
//
// Polynomial coefficients: weighted minimax fits in double precision (Lawson's iteration, that
// is iteratively reweighted least squares, over 4000 Chebyshev nodes, weighted by each term's
// share of the final result), rounded to float. Largest error of the fitted term, relative to
// the result: cosh r - 1 and sinh r - r on [0, ln2 + 2^-8] 1.0e-9 and 4.2e-9 (of e^-r); the
// atanh tail on s^2 <= 1/9 5.0e-9.
#pragma once

#include <cstddef>

#include "kernels/math/polynomial.h"
#include "kernels/op_shapes.h"
#include "kernels/simd/scalar.h"
#include "swath/abi.h"

namespace swath {
namespace {

namespace hyperbolic {

constexpr float kIdentityBelow = 0x1p-12f;
constexpr float kLogTwiceFrom = 0x1p12f;
constexpr float kInf = __builtin_inff();
constexpr float kNaN = __builtin_nanf("");

// ln 2 in two parts: kLn2Hi has 15 significant bits, so k * kLn2Hi is exact for |k| < 512.
constexpr float kLn2Hi = 0x1.62e4p-1f;
constexpr float kLn2Lo = 0x1.7f7d1cp-20f;
constexpr float kLog2e = 0x1.715476p+0f;

using math::polynomial;
using math::polynomial_estrin;

// cosh(r) = 1 + t P(t) and sinh(r) = r + r t Q(t), t = r^2, for r in [0, ln 2] (and a little
// beyond on both sides).
constexpr float kCoshR[] = {5.000000000e-01f, 4.166669026e-02f, 1.388746197e-03f, 2.513864638e-05f};
constexpr float kSinhR[] = {1.666667610e-01f, 8.332425728e-03f, 2.012434416e-04f};
// ln m = 2 atanh(s) = 2s + s z R(z), s = (m - 1) / (m + 1) <= 1/3, z = s^2.
constexpr float kLogTail[] = {6.666641235e-01f, 4.002170563e-01f, 2.799901366e-01f,
                              2.802514136e-01f};

template <class V>
struct ExpParts {
  V k;           // a = k ln2 + r
  V q;           // cosh r - 1
  V sinhR;       // sinh r: sinh a itself where k = 0
  V difference;  // 2^(k-2) - 2^(-k-2)
  V sum;         // 2^(k-2) + 2^(-k-2)
};

// The parts of e^a / 4 = 2^(k-2) (cosh r + sinh r) and e^-a / 4 = 2^(-k-2) (cosh r - sinh r)
// for a >= 0 (NaN stays NaN), from which, with q = cosh r - 1,
//   sinh a / 2 = difference + sum sinh r + difference q
//   cosh a / 2 = sum + difference sinh r + sum q:
// terms of one sign each, so nothing cancels, summed largest first in two fused steps, so that
// the result rounds twice on its own scale. Above 90 all are as for 90, where e^a / 2 already
// overflows. k = floor(a / ln2), so r >= 0; a - k ln2 is exact in its first step (k ln2 hi lies
// within a factor 2 of a). The powers of two are built in the exponent field; their sum and
// difference are exact up to k = 12 and beyond that within half a unit of 2^(k-2).
template <class V>
[[gnu::always_inline]] inline ExpParts<V> exp_parts(V a) {
  const V ac = min_or_second(V(90.0f), a);
  const V k = floor_integral(ac * V(kLog2e));
  const V r = mul_add(k, V(-kLn2Lo), mul_add(k, V(-kLn2Hi), ac));
  const V t = r * r;
  const V q = t * polynomial(t, kCoshR);
  const V sinhR = mul_add(r * t, polynomial(t, kSinhR), r);
  // 2^(k-2) and 2^(-k-2) as exponent fields (k <= 129: 2^127 at most); from k = 126 on the
  // second field is negative, a negative float, and 2^(-k-2) is taken as 0.
  using I = Rebind<int32_t, V>;
  const I upField = convert_to_int32(mul_add(k, V(0x1p23f), V(0x1p23f * 125)));
  const V upScale = bit_cast_to<float>(upField);
  const V downScale = max_or_second(bit_cast_to<float>(I(250 << 23) - upField), V(0.0f));
  return {k, q, sinhR, upScale - downScale, upScale + downScale};
}

// 1 / x and 1 / (2x) to within 12% for positive normal x, from the bit pattern alone: for the
// small corrections the asinh argument carries.
template <class V>
inline V rough_reciprocal(V x) {
  using I = Rebind<int32_t, V>;
  return bit_cast_to<float>(I(0x7ef311c3) - bit_cast_to<int32_t>(x));
}
template <class V>
inline V rough_half_reciprocal(V x) {
  using I = Rebind<int32_t, V>;
  return bit_cast_to<float>(I(0x7e7311c3) - bit_cast_to<int32_t>(x));
}

template <class V>
struct Root {
  V value;  // sqrt(q) rounded
  V error;  // sqrt(q + qError) - value, to a few percent of itself
};

// The square root of q + qError from the rounded root and its exact residual q - root^2.
template <class V>
[[gnu::always_inline]] inline Root<V> square_root(V q, V qError) {
  const V root = sqrt_rounded(q);
  return {root, (mul_add(flip_sign(root), root, q) + qError) * rough_half_reciprocal(root)};
}

// asinh(a) or acosh(a), a >= 0, as ln y = e ln2 + 2 atanh(s), with a single division, for
// y = sum + sumError = a + sqrt(a^2 +- 1) >= 1, and from 2^12 (large) y = 2a, taken as a / 8
// four binades up so that y + 2^e and the rough reciprocal of it stay finite. Where y >= 2, 2^e is
// y's power of two and s = (y - 2^e) / (y + 2^e), whose numerator is exact; below 2, where that
// would cancel, s is the tangent of half the result, (n + nError) / (m + mError); s + sLow to about
// 2^-30 of s.
template <class V, class M>
[[gnu::always_inline]] inline V log_by_half_angle(M large, V a, V sum, V sumError, V n, V nError,
                                                  V m, V mError) {
  using I = Rebind<int32_t, V>;
  const V y = select(large, a * V(0.125f), sum);
  const V yError = select(large, V(0.0f), sumError);
  const I eField = bit_cast_to<int32_t>(y) & I(0x7f800000);
  const V power = bit_cast_to<float>(eField);  // 2^e
  const auto below = y < V(2.0f);
  // s = (n + nError) / (m + mError) either way: the division waits for neither error term, which
  // come back with its exact residual as sLow (the rough reciprocal costs nothing measurable:
  // sLow is a few units of s at most where s is large, and where y >= 2 e ln2 dominates).
  const V num = select(below, n, y - power), numError = select(below, nError, yError);
  const V den = select(below, m, y + power), denError = select(below, mError, yError);
  const V s = num / den;
  const V minusS = flip_sign(s);
  const V sLow =
      mul_add(minusS, denError, mul_add(minusS, den, num) + numError) * rough_reciprocal(den);
  const V e =
      mul_add(convert_to_float(eField), V(0x1p-23f), V(-127.0f)) + select(large, V(4.0f), V(0.0f));
  const V z = s * s;
  const V tail = z * polynomial_estrin(z, kLogTail);
  return mul_add(e, V(kLn2Hi), (s + s) + mul_add(s, tail, mul_add(e, V(kLn2Lo), sLow + sLow)));
}

}  // namespace hyperbolic

struct SinhKernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job&, V x) {
    const hyperbolic::ExpParts<V> e = hyperbolic::exp_parts(clear_sign(x));
    const V half = mul_add(e.difference, e.q, mul_add(e.sum, e.sinhR, e.difference));
    return copy_sign(select(e.k == V(0.0f), e.sinhR, half * V(2.0f)), x);
  }
};

struct CoshKernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job&, V x) {
    const hyperbolic::ExpParts<V> e = hyperbolic::exp_parts(clear_sign(x));
    return mul_add(e.sum, e.q, mul_add(e.difference, e.sinhR, e.sum)) * V(2.0f);
  }
};

struct AsinhKernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job&, V x) {
    using namespace hyperbolic;
    const V a = clear_sign(x);
    // sqrt(a^2 + 1): 1 - q is exact below 2^24. Where y < 2: s = a / (1 + sqrt(a^2 + 1)).
    const V q = mul_add(a, a, V(1.0f));
    const Root<V> root = square_root(q, mul_add(a, a, V(1.0f) - q));
    const V d = V(1.0f) + root.value;
    const V sum = a + root.value;
    const V r =
        log_by_half_angle(a >= V(kLogTwiceFrom), a, sum, (a - (sum - root.value)) + root.error, a,
                          V(0.0f), d, (root.value - (d - V(1.0f))) + root.error);
    return copy_sign(select((a < V(kIdentityBelow)) | (a == V(kInf)), a, r), x);
  }
};

// Not odd: NaN below 1 and for NaN.
struct AcoshKernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job&, V x) {
    using namespace hyperbolic;
    // sqrt(x^2 - 1) = sqrt(d^2 + 2d), d = x - 1 exact near 1; 2d - q is exact there. Where
    // y < 2: s = sqrt(x^2 - 1) / (x + 1).
    const V d = x - V(1.0f);
    const V twiceD = d + d;
    const V q = mul_add(d, d, twiceD);
    const Root<V> root = square_root(q, mul_add(d, d, twiceD - q));
    const V above = x + V(1.0f);
    const V sum = x + root.value;
    const V r =
        log_by_half_angle(x >= V(kLogTwiceFrom), x, sum, (root.value - (sum - x)) + root.error,
                          root.value, root.error, above, V(1.0f) - (above - x));
    return select(x >= V(1.0f), select(x == V(kInf), x, r), V(kNaN));
  }
};

// NaN beyond 1 and for NaN; atanh(1) = inf.
struct AtanhKernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job&, V x) {
    using namespace hyperbolic;
    using I = Rebind<int32_t, V>;
    const V a = clear_sign(x);
    // 1 + a = f + fError and 1 - a = h + hError exactly (1 >= a).
    const V f = V(1.0f) + a;
    const V fError = a - (f - V(1.0f));
    const V h = V(1.0f) - a;
    const V minusHError = a + (h - V(1.0f));
    // f / h = 2^e m, m in [1, 2): the difference of the bit patterns holds e in its exponent
    // field (a borrow from the fractions takes one off where f's is the smaller). 2^e h is
    // exact and within a factor 2 of f, so f - 2^e h is exact.
    const I eField = (bit_cast_to<int32_t>(f) - bit_cast_to<int32_t>(h)) & I(0x7f800000);
    const V scale = bit_cast_to<float>(eField + I(0x3f800000));  // 2^e
    const V e = convert_to_float(eField) * V(0x1p-23f);
    const V scaledH = h * scale;
    const V numerator = (f - scaledH) + mul_add(minusHError, scale, fError);
    const V s = select(e == V(0.0f), a, numerator / (f + scaledH));  // (m - 1) / (m + 1)
    const V z = s * s;
    const V halfTail = (V(0.5f) * z) * polynomial_estrin(z, kLogTail);
    const V r = mul_add(e, V(0.5f * kLn2Hi), s + mul_add(s, halfTail, e * V(0.5f * kLn2Lo)));
    // Tiny a: s = a, and r is a plus about a^3/3, so a itself where the true value rounds to a.
    const V limit = select(a == V(1.0f), V(kInf), V(kNaN));
    return copy_sign(select(a < V(1.0f), r, limit), x);
  }
};

}  // namespace
}  // namespace swath

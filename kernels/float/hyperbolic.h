// Hyperbolic kernels: our own argument reductions and polynomials, written once over the lane
// type with nothing but single IEEE operations (no fused multiply-add, no SLEEF), so the scalar,
// AVX2 and AVX-512 paths give the same bits for every input. Each is within 3 ULP of the true
// value; Sinh, Asinh and Atanh are odd and Cosh even bit for bit (only |x| reaches the
// arithmetic), and Sinh, Asinh and Atanh return x itself below 2^-12, where the next term of the
// series is below half a unit.
//
//   sinh, cosh   |x| = k ln2 + r, |r| <= ln2/2: e^|x| / 2 = 2^(k-1) (C + S) and e^-|x| / 2 =
//                2^(-k-1) (C - S), with C = cosh r and S = sinh r as even and odd polynomials.
//                Both halves are formed a factor 2 low and doubled last, so the result
//                overflows only where the true value does (|x| about 89.4159). Sinh below 1,
//                where the difference would cancel, is its own odd polynomial.
//   asinh, acosh, atanh   log1p(u) for an argument u formed without cancellation:
//                asinh: u = |x| + x^2 / (1 + sqrt(x^2 + 1)); acosh: u = (x - 1) + sqrt((x - 1)
//                (x + 1)); atanh: u = 2|x| / (1 - |x|), halved. From 2^12 asinh and acosh take
//                ln|x| + ln 2 (the rest is below 2^-26 relative).
//
// Polynomial coefficients: weighted minimax fits in double precision (Lawson's iteration, that
// is iteratively reweighted least squares, over 4000 Chebyshev nodes, weighted by each term's
// share of the final result), rounded to float. Largest error of the fitted term, relative to
// the result: sinh on [0, 1] 5.2e-9; cosh r and sinh r on |r| <= ln2/2 1.0e-9 and 3.4e-9; the
// log1p tail on s^2 <= 1/9 5.0e-9.
#pragma once

#include <cstddef>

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
constexpr float kRoundShift = 0x1.8p23f;  // x + 1.5 * 2^23 - 1.5 * 2^23 rounds x to an integer

// p(t) = c0 + t (c1 + t (c2 + ...)).
template <class V, std::size_t N>
inline V horner(V t, const float (&c)[N]) {
  V p(c[N - 1]);
  for (std::size_t i = N - 1; i-- > 0;) p = V(c[i]) + t * p;
  return p;
}

// sinh(a) = a + a t P(t), t = a^2, for a in [0, 1].
constexpr float kSinhSmall[] = {1.666666716e-01f, 8.333349600e-03f, 1.983615948e-04f,
                                2.816951110e-06f};
// cosh(r) = 1 + t P(t) and sinh(r) = r + r t Q(t), t = r^2, for |r| <= ln2/2.
constexpr float kCoshR[] = {5.000000000e-01f, 4.166626558e-02f, 1.394622959e-03f};
constexpr float kSinhR[] = {1.666651815e-01f, 8.368890733e-03f};
// log1p(g) = g - g^2/2 + s (g^2/2 + z R(z)), s = g / (2 + g), z = s^2 <= 1/9.
constexpr float kLog1pTail[] = {6.666641235e-01f, 4.002170563e-01f, 2.799901366e-01f,
                                2.802514136e-01f};

template <class V>
struct HalfExps {
  V up;    // e^a / 4
  V down;  // e^-a / 4, or 0 where it is below the smallest normal float
};

// e^a / 4 and e^-a / 4 for a >= 0 (NaN stays NaN); above 90 both are as for 90, where e^a / 2
// already overflows. a - k ln2 is exact in its first step (k ln2 hi lies within a factor 2 of
// a), and the powers of two are built in the exponent field.
template <class V>
inline HalfExps<V> half_exps(V a) {
  const V ac = min_or_second(V(90.0f), a);
  const V k = (ac * V(kLog2e) + V(kRoundShift)) - V(kRoundShift);
  const V rHi = ac - k * V(kLn2Hi);
  const V rLo = k * V(kLn2Lo);
  const V r = rHi - rLo;
  const V t = r * r;
  // e^r = 1 + (r + (q + w)) and e^-r = 1 + ((q - w) - r), q = cosh r - 1, w = sinh r - r: the
  // small parts first, so that each side rounds about once.
  const V q = t * horner(t, kCoshR);
  const V w = (r * t) * horner(t, kSinhR);
  const V up = V(1.0f) + (rHi + ((q + w) - rLo));
  const V down = V(1.0f) + (((q - w) + rLo) - rHi);
  // 2^(k-2) and 2^(-k-2) as exponent fields (k <= 130: 2^128 is infinity, as it should be);
  // 2^(-k-2) is 0 from k = 125 on.
  const V upScale = bit_cast_to<float>(convert_to_int32((k + V(125.0f)) * V(0x1p23f)));
  const V downScale =
      bit_cast_to<float>(convert_to_int32(max_or_second(V(125.0f) - k, V(0.0f)) * V(0x1p23f)));
  return {upScale * up, downScale * down};
}

// log(u + one) + extra ln 2, where one is 1 (or 0, with u >= 1, extra counting a factor 2 of
// the argument), u >= 0; +inf for +inf, NaN for NaN. y = u + one is split into 2^e m with m in
// [1, 2); g = m - 1 gets back the bits the sum y rounded off (exactly: u >= one there), and
// where u < one (y < 2) g is u itself. Then log(y) = e ln2 + log1p(g), with fdlibm's split of
// log1p, whose leading g is exact.
template <class V>
inline V log1p_split(V u, V one, V extra) {
  using I = Rebind<int32_t, V>;
  const V y = u + one;
  const I bits = bit_cast_to<int32_t>(y);
  const I exponentField = bits & I(0x7f800000);
  const auto below = u < one;
  const V fraction = bit_cast_to<float>((bits & I(0x007fffff)) | I(0x3f800000)) - V(1.0f);
  const V roundedOff = one - (y - u);
  const V inverseScale = bit_cast_to<float>(I(0x7f000000) - exponentField);  // 2^-e, e <= 126
  const V g = select(below, u, fraction + roundedOff * inverseScale);
  const V e =
      select(below, V(0.0f), convert_to_float(exponentField) * V(0x1p-23f) - V(127.0f)) + extra;
  const V s = g / (V(2.0f) + g);
  const V z = s * s;
  const V tail = z * horner(z, kLog1pTail);
  const V halfSquare = V(0.5f) * (g * g);
  const V log = e * V(kLn2Hi) - ((halfSquare - (s * (halfSquare + tail) + e * V(kLn2Lo))) - g);
  return select(y == V(kInf), y, log);
}

// asinh(a) and acosh(a) take log(2a) from 2^12: the argument u = a with no 1 added.
template <class V, class M>
inline V log1p_or_log_twice(M large, V u, V a) {
  return log1p_split(select(large, a, u), select(large, V(0.0f), V(1.0f)),
                     select(large, V(1.0f), V(0.0f)));
}

// An odd function's value at x from its value r at a = |x|, with a itself for tiny a.
template <class V>
inline V odd_result(V x, V a, V r) {
  return copy_sign(select(a < V(kIdentityBelow), a, r), x);
}

}  // namespace hyperbolic

struct SinhKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    using namespace hyperbolic;
    const V a = clear_sign(x);
    const HalfExps<V> h = half_exps(a);
    const V large = (h.up - h.down) * V(2.0f);
    const V t = a * a;
    const V small = a + (a * t) * horner(t, kSinhSmall);
    return copy_sign(select(a < V(1.0f), small, large), x);
  }
};

struct CoshKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    const hyperbolic::HalfExps<V> h = hyperbolic::half_exps(clear_sign(x));
    return (h.up + h.down) * V(2.0f);
  }
};

struct AsinhKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    using namespace hyperbolic;
    const V a = clear_sign(x);
    const V square = a * a;
    const V u = a + square / (V(1.0f) + sqrt_rounded(square + V(1.0f)));
    return odd_result(x, a, log1p_or_log_twice(a >= V(kLogTwiceFrom), u, a));
  }
};

// Not odd: NaN below 1 and for NaN.
struct AcoshKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    using namespace hyperbolic;
    const V d = x - V(1.0f);
    const V u = d + sqrt_rounded(d * d + (d + d));  // (x - 1)(x + 1), one rounding near 1
    const V r = log1p_or_log_twice(x >= V(kLogTwiceFrom), u, x);
    return select(x >= V(1.0f), r, V(kNaN));
  }
};

// NaN beyond 1 and for NaN; atanh(1) = log1p(inf) / 2 = inf.
struct AtanhKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    using namespace hyperbolic;
    const V a = clear_sign(x);
    const V r = V(0.5f) * log1p_split((a + a) / (V(1.0f) - a), V(1.0f), V(0.0f));
    return odd_result(x, a, select(a <= V(1.0f), r, V(kNaN)));
  }
};

}  // namespace
}  // namespace swath

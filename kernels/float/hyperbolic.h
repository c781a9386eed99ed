// Hyperbolic kernels: our own argument reductions and polynomials, written once over the lane
// type with nothing but single IEEE operations and the lane layer's exact fused multiply-add
// (mul_add, emulated exactly on the scalar path), no SLEEF, so the scalar, AVX2 and AVX-512
// paths give the same bits for every input. Each is within 3 ULP of the true
// value; Sinh, Asinh and Atanh are odd and Cosh even bit for bit (only |x| reaches the
// arithmetic), and Sinh, Asinh and Atanh return x itself below 2^-12, where the next term of the
// series is below half a unit.
//
//   sinh, cosh   |x| = k ln2 + r, |r| <= ln2/2: e^|x| / 2 = 2^(k-1) (C + S) and e^-|x| / 2 =
//                2^(-k-1) (C - S), with C = cosh r and S = sinh r as even and odd polynomials.
//                Both halves are formed a factor 2 low and doubled last, so the result
//                overflows only where the true value does (|x| about 89.4159). Sinh below 1,
//                where the difference would cancel, is its own odd polynomial.
//   asinh, acosh log1p(u) for an argument u formed without cancellation: asinh: u = |x| + x^2 /
//                (1 + sqrt(x^2 + 1)); acosh: u = (x - 1) + sqrt((x - 1)(x + 1)). From 2^12 they
//                take ln|x| + ln 2 (the rest is below 2^-26 relative).
//   atanh        ln((1 + a) / (1 - a)) / 2 = (e ln2 + 2 atanh(s)) / 2, a = |x|, where 2^e is the
//                power of two that brings the quotient into [1, 2) and s = (m - 1) / (m + 1) for
//                that quotient m, formed from 1 + a and 1 - a and their rounding errors (s = a
//                where e = 0), with a single division.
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

// p(t) = c0 + t (c1 + t (c2 + ...)), each step one fused multiply-add.
template <class V, std::size_t N>
inline V horner(V t, const float (&c)[N]) {
  V p(c[N - 1]);
  for (std::size_t i = N - 1; i-- > 0;) p = mul_add(t, p, V(c[i]));
  return p;
}

// cosh(r) = 1 + t P(t) and sinh(r) = r + r t Q(t), t = r^2, for r in [0, ln 2] (and a little
// beyond on both sides).
constexpr float kCoshR[] = {5.000000000e-01f, 4.166669026e-02f, 1.388746197e-03f, 2.513864638e-05f};
constexpr float kSinhR[] = {1.666667610e-01f, 8.332425728e-03f, 2.012434416e-04f};
// log1p(g) = 2 atanh(s) = 2s + s z R(z), s = g / (2 + g), z = s^2 <= 1/9.
constexpr float kLog1pTail[] = {6.666641235e-01f, 4.002170563e-01f, 2.799901366e-01f,
                                2.802514136e-01f};

template <class V>
struct HalfExps {
  V up;     // e^a / 4
  V down;   // e^-a / 4, or 0 where it is below the smallest normal float
  V k;      // a = k ln2 + r
  V sinhR;  // sinh r: sinh a itself where k = 0
};

// e^a / 4 and e^-a / 4 for a >= 0 (NaN stays NaN); above 90 both are as for 90, where e^a / 2
// already overflows. k = floor(a / ln2), so r >= 0 and nothing cancels where k >= 1 (and where
// k = 0 sinh r is the value). a - k ln2 is exact in its first step (k ln2 hi lies within a
// factor 2 of a), and the powers of two are built in the exponent field.
template <class V>
inline HalfExps<V> half_exps(V a) {
  const V ac = min_or_second(V(90.0f), a);
  const V k = floor_integral(ac * V(kLog2e));
  const V rHi = mul_add(k, V(-kLn2Hi), ac);
  const V r = mul_add(k, V(-kLn2Lo), rHi);
  const V t = r * r;
  // e^r = 1 + (r + (q + w)) and e^-r = 1 + ((q - w) - r), q = cosh r - 1, w = sinh r - r: the
  // small parts first, the low part of r with them, so that each side rounds about once.
  const V p = horner(t, kCoshR);
  const V rt = r * t;
  const V sinhTail = horner(t, kSinhR);
  const V w = rt * sinhTail;
  const V up = V(1.0f) + (rHi + mul_add(k, V(-kLn2Lo), mul_add(t, p, w)));
  const V down = V(1.0f) + (mul_add(k, V(kLn2Lo), mul_add(t, p, flip_sign(w))) - rHi);
  // 2^(k-2) and 2^(-k-2) as exponent fields (k <= 129: 2^127 at most); from k = 126 on the
  // second field is negative, a negative float, and 2^(-k-2) is taken as 0.
  using I = Rebind<int32_t, V>;
  const I upField = convert_to_int32(mul_add(k, V(0x1p23f), V(0x1p23f * 125)));
  const V upScale = bit_cast_to<float>(upField);
  const V downScale = max_or_second(bit_cast_to<float>(I(250 << 23) - upField), V(0.0f));
  return {upScale * up, downScale * down, k, mul_add(rt, sinhTail, r)};
}

// log(u + one) + extra ln 2, where one is 1 (or 0, with u >= 1, extra counting a factor 2 of
// the argument), u >= 0; +inf for +inf, NaN for NaN. y = u + one is split into 2^e m with m in
// [1, 2); g = m - 1 gets back the bits the sum y rounded off (exactly: u >= one there), and
// where u < one (y < 2) g is u itself. Then log(y) = e ln2 + log1p(g).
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
  const V g = select(below, u, mul_add(roundedOff, inverseScale, fraction));
  const V e =
      select(below, V(0.0f), mul_add(convert_to_float(exponentField), V(0x1p-23f), V(-127.0f))) +
      extra;
  // log1p(g) = 2s + s tail = g + s (tail - g), since 2s = g - s g: g exact, s only in the
  // smaller part.
  const V s = g / (V(2.0f) + g);
  const V z = s * s;
  const V tail = z * horner(z, kLog1pTail);
  const V log = mul_add(e, V(kLn2Hi), g + mul_add(s, tail - g, e * V(kLn2Lo)));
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
    const hyperbolic::HalfExps<V> h = hyperbolic::half_exps(clear_sign(x));
    return copy_sign(select(h.k == V(0.0f), h.sinhR, (h.up - h.down) * V(2.0f)), x);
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
    const V u = a + (a * a) / (V(1.0f) + sqrt_rounded(mul_add(a, a, V(1.0f))));
    return odd_result(x, a, log1p_or_log_twice(a >= V(kLogTwiceFrom), u, a));
  }
};

// Not odd: NaN below 1 and for NaN.
struct AcoshKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    using namespace hyperbolic;
    const V d = x - V(1.0f);
    const V u = d + sqrt_rounded(mul_add(d, d, d + d));  // (x - 1)(x + 1), rounded once
    const V r = log1p_or_log_twice(x >= V(kLogTwiceFrom), u, x);
    return select(x >= V(1.0f), r, V(kNaN));
  }
};

// NaN beyond 1 and for NaN; atanh(1) = inf.
struct AtanhKernel : F32MapOp<> {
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
    const V halfTail = (V(0.5f) * z) * horner(z, kLog1pTail);
    const V r = mul_add(e, V(0.5f * kLn2Hi), s + mul_add(s, halfTail, e * V(0.5f * kLn2Lo)));
    // Tiny a: s = a, and r is a plus about a^3/3, so a itself where the true value rounds to a.
    const V limit = select(a == V(1.0f), V(kInf), V(kNaN));
    return copy_sign(select(a < V(1.0f), r, limit), x);
  }
};

}  // namespace
}  // namespace swath

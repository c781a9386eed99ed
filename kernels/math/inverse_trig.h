// Arcsine, arccosine and arctangent over the lane type: single IEEE operations and the lane
// layer's fused multiply-add (exact on every path, emulated on the scalar one), so the scalar,
// AVX2 and AVX-512 paths give the same bits for every input. Each is within 3.5 ULP of the true
// value; asin and atan are odd bit for bit (only |x| reaches the arithmetic, the sign is put
// back last), so asin(-0) = atan(-0) = -0.
//
//   asin, acos  a = |x|. Up to 1/2: asin a = a + a z P(z), z = a^2. Above: asin a =
//               pi/2 - 2 asin s, s = sqrt(z), z = (1 - a) / 2 (exact), and the same series for
//               asin s; acos is pi/2 - asin x up to 1/2, 2 asin s above it and pi - 2 asin s
//               below -1/2 (pi/2 -+ pi/2 + k asin s, k = +-2: exact but for the last rounding).
//               P has degree 4, fitted on z in [0, 1/4] to 4.9e-9 relative. The error comes
//               from the rounded series, doubled above 1/2, the rounded square root and the last
//               sums: at most 2.35 ulp (asin) and 1.26 ulp (acos), both just beyond |x| = 1/2.
//               pi/2 is split in two parts where asin a is subtracted from it, so asin(+-1) =
//               +-pi/2 and acos(0) = pi/2 rounded; acos(-1) = pi rounded and acos(1) = +0.
//   atan        a = |x|, t = min(a, 1 / a) (one division in every lane): atan t = t + t z Q(z),
//               z = t^2, Q of degree 7 fitted on t in [0, 1] to 1.7e-8 relative, and
//               pi/2 - atan t beyond 1, so atan(+-inf) = +-pi/2 rounded. At most 1.57 ulp, just
//               beyond 1, from the rounded series and the subtraction.
//
// NaN: no lane is tested for it. A NaN input comes back quieted with its payload (asin and atan
// keep its sign, acos clears it); asin and acos beyond +-1 take the square root of a negative
// number, which gives a quiet NaN without payload, to which asin gives the sign of x and acos
// none (0x7FC00000 or 0xFFC00000 for asin, 0x7FC00000 for acos). Every path gives these bits.
// Coefficients: scripts/math/inverse_trig.sollya (binary32 minimax fits, relative error).
#pragma once

#include <cstddef>

#include "kernels/math/polynomial.h"
#include "kernels/simd/scalar.h"

namespace swath {
namespace {
namespace math {

namespace inverse_trig {

// pi/2 as the nearest float and the rest.
constexpr float kHalfPiHi = 0x1.921fb6p+0f;
constexpr float kHalfPiLo = -0x1.777a5cp-25f;

// asin(s) = s + s z P(z), z = s^2, s in [0, 1/2].
constexpr float kAsin[] = {0x1.5555c8p-3f, 0x1.330206p-4f, 0x1.747b72p-5f, 0x1.8c415ap-6f,
                           0x1.5959aap-5f};
// atan(t) = t + t z Q(z), z = t^2, t in [0, 1].
constexpr float kAtan[] = {-0x1.5554dcp-2f, 0x1.9978eep-3f, -0x1.230abp-3f,  0x1.b4dfdcp-4f,
                           -0x1.3553f4p-4f, 0x1.61f756p-5f, -0x1.0c23fep-6f, 0x1.7ec1c4p-9f};

// s + s z P(z) = asin s for s = a where |x| <= 1/2, s = sqrt(z), z = (1 - a) / 2 above it (a
// NaN for |x| > 1: the square root of a negative number). Returns s's branch in `below`.
template <class V, class M>
[[gnu::always_inline]] inline V asin_series(V a, V s0, M below) {
  const V z = select(below, a * a, mul_add(a, V(-0.5f), V(0.5f)));
  const V s = select(below, s0, sqrt_rounded(z));
  return mul_add(s * z, polynomial(z, kAsin), s);
}

}  // namespace inverse_trig

template <class V>
[[gnu::always_inline]] inline V asin(V x) {
  using namespace inverse_trig;
  const V a = clear_sign(x);
  if constexpr (OneLaneFloat<V>::value) {
    // One lane: the form GCC lays out best there (2.5% ahead of the vector form).
    const auto below = V(0.5f) >= a;
    const V p = asin_series(a, a, below);
    return copy_sign(select(below, p, V(kHalfPiHi) - mul_add(p, V(2.0f), V(-kHalfPiLo))), x);
  } else {
    // Chosen by `above`, so that AVX-512 takes the square root and the last subtraction as
    // masked instructions in place of blends; a NaN, for which it is false, gives its quieted
    // self on either branch, as on one lane.
    const auto above = a > V(0.5f);
    const V z = select(above, mul_add(a, V(-0.5f), V(0.5f)), a * a);
    const V s = select(above, sqrt_rounded(z), a);
    const V p = mul_add(s * z, polynomial(z, kAsin), s);
    return copy_sign(select(above, V(kHalfPiHi) - mul_add(p, V(2.0f), V(-kHalfPiLo)), p), x);
  }
}

template <class V>
[[gnu::always_inline]] inline V acos(V x) {
  using namespace inverse_trig;
  const V a = clear_sign(x);
  const auto below = V(0.5f) >= a;
  // Up to 1/2 the series of x itself: pi/2 - asin x. Above, k = +-2 with the sign of x and
  // c = pi/2 - k pi/4, 0 or pi (both exact): c + k asin s.
  const V p = asin_series(a, x, below);
  const V k = copy_sign(V(2.0f), x);
  const V c = mul_add(k, V(-0.5f * kHalfPiHi), V(kHalfPiHi));
  const V r = select(below, V(kHalfPiHi) - (p - V(kHalfPiLo)), mul_add(p, k, c));
  return clear_sign(r);  // +0 at 1; NaNs without a sign
}

template <class V>
[[gnu::always_inline]] inline V atan(V x) {
  using namespace inverse_trig;
  const V a = clear_sign(x);
  // 1 / a beyond 1 (0 for infinity), a itself up to 1 and for NaN.
  const V t = min_or_second(a, V(1.0f) / a);
  const V z = t * t;
  const V p = mul_add(t * z, polynomial(z, kAtan), t);
  return copy_sign(select(V(1.0f) < a, V(kHalfPiHi) - (p - V(kHalfPiLo)), p), x);
}

}  // namespace math
}  // namespace
}  // namespace swath

// Arcsine, arccosine and arctangent over the lane type: single IEEE operations and the lane
// layer's fused multiply-add (exact on every path, emulated on the scalar one), so the scalar,
// AVX2 and AVX-512 paths give the same bits for every input. Each is within 3.5 ULP of the true
// value; asin and atan are odd bit for bit (only |x| reaches the arithmetic, the sign is put
// back last), so asin(-0) = atan(-0) = -0.
//
//   asin, acos  a = |x|. Up to 1/2: asin a = a + a z P(z), z = a^2. Above: asin a =
//               pi/2 - 2 asin s, s = sqrt(z), z = (1 - a) / 2 (exact), and the same series for
//               asin s; acos is pi/2 -+ asin a up to 1/2, 2 asin s above it and pi - 2 asin s
//               below -1/2. P has degree 4, fitted on z in [0, 1/4] to 4.9e-9 relative. Each
//               result is a head, pi/2, pi or 0 plus +-s or +-2s, whose rounding error is
//               recovered exactly, and a small tail; the error comes from the rounded square
//               root and the last sums: at most 1.17 ulp (asin) and 1.14 ulp (acos), just above
//               |x| = 1/2. pi/2 and pi are split in two parts, so asin(+-1) = +-pi/2,
//               acos(0) = pi/2, acos(-1) = pi and acos(1) = +0 exactly as rounded.
//   atan        a = |x|, t = a up to 1 and 1 / a beyond (one division in every lane):
//               atan t = t + t z Q(z), z = t^2, Q of degree 7 fitted on t in [0, 1] to 1.7e-8
//               relative, and pi/2 - atan t beyond 1, so atan(+-inf) = +-pi/2 rounded. At most
//               1.57 ulp, just beyond 1, from the rounded series and the subtraction.
//
// NaN: asin and acos give the default quiet NaN (0x7FC00000) for every input outside [-1, 1],
// NaN included; atan gives a NaN input back quieted, payload and sign kept. Coefficients:
// scripts/math/inverse_trig.sollya (binary32 minimax fits, relative error).
#pragma once

#include <cstddef>

#include "kernels/simd/scalar.h"

namespace swath {
namespace {
namespace math {

namespace inverse_trig {

// pi/2 and pi as the nearest float and the rest.
constexpr float kHalfPiHi = 0x1.921fb6p+0f;
constexpr float kHalfPiLo = -0x1.777a5cp-25f;
constexpr float kPiHi = 0x1.921fb6p+1f;
constexpr float kPiLo = -0x1.777a5cp-24f;
constexpr float kNaN = __builtin_nanf("");

// asin(s) = s + s z P(z), z = s^2, s in [0, 1/2].
constexpr float kAsin[] = {0x1.5555c8p-3f, 0x1.330206p-4f, 0x1.747b72p-5f, 0x1.8c415ap-6f,
                           0x1.5959aap-5f};
// atan(t) = t + t z Q(z), z = t^2, t in [0, 1].
constexpr float kAtan[] = {-0x1.5554dcp-2f, 0x1.9978eep-3f, -0x1.230abp-3f,  0x1.b4dfdcp-4f,
                           -0x1.3553f4p-4f, 0x1.61f756p-5f, -0x1.0c23fep-6f, 0x1.7ec1c4p-9f};

// C(z) in Horner's order, coefficients lowest first: one fused step each.
template <class V, std::size_t N>
[[gnu::always_inline]] inline V series(V z, const float (&c)[N]) {
  V p(c[N - 1]);
  for (std::size_t i = N - 1; i-- > 0;) p = mul_add(z, p, V(c[i]));
  return p;
}

template <class V, class M>
struct AsinParts {
  M below;  // |x| <= 1/2
  V s;      // a below 1/2, sqrt((1 - a) / 2) above
  V sz;     // s z
  V p;      // P(z): asin s = s + s z P(z)
};

// The part asin and acos share: the argument s of the series and the series itself, asin s =
// s + s z P(z) for s = a or s = sqrt((1 - a) / 2), whichever applies.
template <class V>
[[gnu::always_inline]] inline auto asin_parts(V a) {
  const auto below = V(0.5f) >= a;
  const V z = select(below, a * a, (V(1.0f) - a) * V(0.5f));
  const V s = select(below, a, sqrt_rounded(z));
  return AsinParts<V, decltype(below)>{below, s, s * z, series(z, kAsin)};
}

// hi + lo + k asin s, as (hi + k s) + (k s z P(z) + lo): k is +-1 or +-2, so k s and k s z are
// exact, and the rounding error of hi + k s is recovered exactly (|hi| >= |k s| wherever hi is
// not 0) and joins the small part. Only the square root, the small part and the final sum round
// on the result's scale.
template <class V, class M>
[[gnu::always_inline]] inline V combine(const AsinParts<V, M>& p, V k, V hi, V lo) {
  const V ks = k * p.s;
  const V head = hi + ks;
  const V headError = (hi - head) + ks;
  return head + (mul_add(p.sz * k, p.p, lo) + headError);
}

}  // namespace inverse_trig

template <class V>
[[gnu::always_inline]] inline V asin(V x) {
  using namespace inverse_trig;
  const V a = clear_sign(x);
  const auto p = asin_parts(a);
  // asin a itself below 1/2, pi/2 - 2 asin s above.
  const V r = combine(p, select(p.below, V(1.0f), V(-2.0f)), select(p.below, V(0.0f), V(kHalfPiHi)),
                      select(p.below, V(0.0f), V(kHalfPiLo)));
  return select(V(1.0f) >= a, copy_sign(r, x), V(kNaN));
}

template <class V>
[[gnu::always_inline]] inline V acos(V x) {
  using namespace inverse_trig;
  const V a = clear_sign(x);
  const auto p = asin_parts(a);
  // pi/2 -+ asin a below 1/2, 2 asin s above it and pi - 2 asin s below -1/2.
  const auto negative = x < V(0.0f);
  const V k = copy_sign(select(p.below, V(1.0f), V(2.0f)), select(p.below, flip_sign(x), x));
  const V hi = select(p.below, V(kHalfPiHi), select(negative, V(kPiHi), V(0.0f)));
  const V lo = select(p.below, V(kHalfPiLo), select(negative, V(kPiLo), V(0.0f)));
  return select(V(1.0f) >= a, combine(p, k, hi, lo), V(kNaN));
}

template <class V>
[[gnu::always_inline]] inline V atan(V x) {
  using namespace inverse_trig;
  const V a = clear_sign(x);
  const auto beyond = V(1.0f) < a;
  const V t = select(beyond, V(1.0f), a) / select(beyond, a, V(1.0f));
  const V z = t * t;
  const V p = mul_add(t * z, series(z, kAtan), t);
  return copy_sign(select(beyond, V(kHalfPiHi) - (p - V(kHalfPiLo)), p), x);
}

}  // namespace math
}  // namespace
}  // namespace swath

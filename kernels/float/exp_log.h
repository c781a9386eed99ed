// Exponential and logarithmic kernels over our own functions (kernels/math/exp_log.h): the same
// bits on every path. Log1p and Expm1 add steps of their own around them: a six-term series near
// zero, each operation rounded once in the order written, and the two branches chosen per lane
// (Expm1's series computed only where some lane of the vector takes it).
#pragma once

#include "kernels/math/exp_log.h"
#include "kernels/op_shapes.h"
#include "kernels/simd/scalar.h"
#include "swath/abi.h"

namespace swath {
namespace {

struct LogKernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job&, V x) {
    return math::log(x);
  }
};

struct Log2Kernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job&, V x) {
    return math::log2(x);
  }
};

struct Log10Kernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job&, V x) {
    return math::log10(x);
  }
};

struct ExpKernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job&, V x) {
    return math::exp(x);
  }
};

// Horner steps t = x * t + c from the innermost coefficient outward, then x * t: the series
// x * (1 + c1 x + ... + c5 x^5) with c[0] the coefficient of x^5.
template <class V>
inline V six_term_series(V x, const uint32_t (&c)[6]) {
  V t = x * V(float_of(c[0])) + V(float_of(c[1]));
  for (int k = 2; k < 6; ++k) t = x * t + V(float_of(c[k]));
  return x * t;
}

// log(1 + x): the series below |x| < 1e-4, log of the rounded sum 1 + x above it, and the
// negative quiet NaN for x <= -1 (-1 itself included, so never -infinity).
struct Log1pKernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  static constexpr uint32_t kThreshold = 0x38D1B717u;  // 9.9999997e-5
  static constexpr uint32_t kNaNResult = 0xFFC00000u;
  // -1/6, 1/5, -1/4, 1/3, -1/2, 1
  static constexpr uint32_t kSeries[6] = {0xBE2AAAABu, 0x3E4CCCCDu, 0xBE800000u,
                                          0x3EAAAAABu, 0xBF000000u, 0x3F800000u};
  template <class V>
  static V apply(const Job&, V x) {
    const V series = six_term_series(x, kSeries);
    const V logarithm = math::log(V(1.0f) + x);
    const V r = select(clear_sign(x) < V(float_of(kThreshold)), series, logarithm);
    return select(x <= V(-1.0f), V(float_of(kNaNResult)), r);
  }
};

// exp(x) - 1: the series below |x| < 1e-5, otherwise the rounded exponential plus -1.
struct Expm1Kernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  static constexpr uint32_t kThreshold = 0x3727C5ACu;  // 9.9999997e-6
  // 1/720, 1/120 (one unit below the nearest float), 1/24, 1/6, 1/2, 1
  static constexpr uint32_t kSeries[6] = {0x3AB60B61u, 0x3C088888u, 0x3D2AAAABu,
                                          0x3E2AAAABu, 0x3F000000u, 0x3F800000u};
  template <class V>
  static V apply(const Job&, V x) {
    const V shifted = math::exp(x) + V(-1.0f);
    const auto small = clear_sign(x) < V(float_of(kThreshold));
    // The series only where some lane takes it: rare in most data.
    if (!any_lane(small)) [[likely]]
      return shifted;
    return select(small, six_term_series(x, kSeries), shifted);
  }
};

}  // namespace
}  // namespace swath

// Activation kernels and the error function. Every step is one binary32 operation rounded once,
// in the order written; the exponentials and logarithms are our own (kernels/math/exp_log.h).
// min and max are the selections "a if a < b (a > b), else b": a NaN operand or equal operands
// give b, so min(-0, +0) and max(-0, +0) are both +0. Two-way choices are per-lane selections.
#pragma once

#include "kernels/float/arithmetic.h"
#include "kernels/math/exp_log.h"
#include "kernels/op_shapes.h"
#include "kernels/simd/scalar.h"
#include "swath/abi.h"

namespace swath {
namespace {

// max(min(v, 1), 0): a NaN v gives 1, and the result is never -0.
template <class V>
inline V clamp_unit(V v) {
  return max_or_second(min_or_second(v, V(1.0f)), V(0.0f));
}

// Abramowitz and Stegun 7.1.26 with its coefficients rounded to binary32: the magnitude from
// z, the sign from signSource. p is exactly 1 when t rounds to 1, so tiny z give a zero.
template <class V>
[[gnu::always_inline]] inline V erf_approx(V z, V signSource) {
  const V a = clear_sign(z);
  // The exponential's long chain first, so that the division and the powers fill its waits.
  const V e = math::exp_at_most_zero(a * set_sign(a));             // exp(-a^2)
  const V t = V(1.0f) / (a * V(float_of(0x3EA7BA05u)) + V(1.0f));  // 0.3275911
  const V t2 = t * t;
  const V t3 = t * t2;
  const V t4 = t3 * t;
  const V t5 = t * t4;
  V p = V(float_of(0x3E827906u)) * t;     // 0.2548296
  p = p + V(float_of(0xBE91A98Eu)) * t2;  // -0.28449672
  p = p + V(float_of(0x3FB5F0E3u)) * t3;  // 1.4214138
  p = p + V(float_of(0xBFBA00E3u)) * t4;  // -1.4531521
  p = p + V(float_of(0x3F87DC22u)) * t5;  // 1.0614054
  // The product by sign_factor(signSource), +1, -1 or +0, as a sign flip where the source is
  // negative: the same bits for every input, since v is never NaN there, is +0 where the source
  // is a zero, and +0 times a NaN v gives v.
  const V v = V(1.0f) - e * p;
  return select(signSource < V(0.0f), flip_sign(v), v);
}

// max(x, 0) + log(1 + exp(-|x|)).
struct SoftplusKernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job&, V x) {
    const V e = math::exp_at_most_zero(set_sign(x));
    const V l = math::log(V(1.0f) + e);
    return max_or_second(x, V(0.0f)) + l;
  }
};

struct HardSwishKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    const V g = x * V(float_of(0x3E2AAAABu)) + V(0.5f);  // x * 0.16666667 + 0.5
    return x * clamp_unit(g);
  }
};

struct HardSigmoidKernel : F32MapOp<AffineF32Job> {
  template <class V>
  static V apply(const Job& job, V x) {
    return clamp_unit(V(job.alpha) * x + V(job.beta));
  }
};

// 0.5 * (x * (1 + erf(x / sqrt 2))), the sign of the erf taken from x itself.
struct GeluKernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job&, V x) {
    const V r = erf_approx(x / V(float_of(0x3FB504F3u)), x);  // 1.4142135
    return V(0.5f) * (x * (V(1.0f) + r));
  }
};

struct ErfKernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job&, V x) {
    return erf_approx(x, x);
  }
};

// max(x, 0) + min(alpha * (exp(x / alpha) - 1), 0).
struct CeluKernel : F32MapOp<AlphaF32Job> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job& job, V x) {
    const V alpha(job.alpha);
    const V e = math::exp(x / alpha);
    const V n = min_or_second(alpha * (e + V(-1.0f)), V(0.0f));
    return max_or_second(x, V(0.0f)) + n;
  }
};

// x above alpha (strictly), +0 otherwise: NaN on either side gives +0.
struct ThresholdedReluKernel : F32MapOp<AlphaF32Job> {
  template <class V>
  static V apply(const Job& job, V x) {
    return select(V(job.alpha) < x, x, V(0.0f));
  }
};

// gamma * (exp(x) * alpha - alpha) for x <= 0; x * gamma otherwise, NaN included.
struct SeluKernel : F32MapOp<SeluJob> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job& job, V x) {
    const V alpha(job.alpha), gamma(job.gamma);
    // exp(x) is used only where x <= 0.
    const V negative = gamma * (math::exp_at_most_zero(x) * alpha - alpha);
    return select(x <= V(0.0f), negative, x * gamma);
  }
};

struct SoftsignKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    return x / (clear_sign(x) + V(1.0f));
  }
};

// (exp(x) - 1) * alpha for x <= 0; x itself, bit for bit, otherwise (NaN included).
struct EluKernel : F32MapOp<AlphaF32Job> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job& job, V x) {
    // exp(x) is used only where x <= 0.
    const V negative = (math::exp_at_most_zero(x) + V(-1.0f)) * V(job.alpha);
    return select(x <= V(0.0f), negative, x);
  }
};

}  // namespace
}  // namespace swath

// Float arithmetic and rounding: each op is one IEEE operation, a fixed sequence of them, or a
// sign-bit manipulation, so every lane width gives the same bits. V is float or a vector of
// float lanes; the lane layer supplies the functions used here (scalar.h for float, found by
// ordinary lookup; the vector types' own, found by argument-dependent lookup).
#pragma once

#include "kernels/op_shapes.h"
#include "kernels/simd/scalar.h"
#include "swath/abi.h"

namespace swath {
namespace {

struct NegKernel : F32MapOp<> {  // sign bit inverted; NaN payloads and signalling state kept
  template <class V>
  static V apply(const Job&, V x) {
    return flip_sign(x);
  }
};

struct AbsKernel : F32MapOp<> {  // sign bit cleared
  template <class V>
  static V apply(const Job&, V x) {
    return clear_sign(x);
  }
};

struct SquareKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    return x * x;
  }
};

struct SqrtKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    return sqrt_rounded(x);
  }
};

struct ReciprocalKernel : F32MapOp<> {  // a true division, never a reciprocal estimate
  template <class V>
  static V apply(const Job&, V x) {
    return V(1.0f) / x;
  }
};

struct RsqrtKernel : F32MapOp<> {  // two roundings: the square root, then the division
  template <class V>
  static V apply(const Job&, V x) {
    return V(1.0f) / sqrt_rounded(x);
  }
};

struct AffineKernel : F32MapOp<AffineF32Job> {  // beta + (alpha * x): the product is rounded before
                                                // the sum, never fused
  template <class V>
  static V apply(const Job& job, V x) {
    return V(job.beta) + V(job.alpha) * x;
  }
};

struct FloorKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    return floor_integral(x);
  }
};

struct CeilKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    return ceil_integral(x);
  }
};

struct TruncKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    return trunc_integral(x);
  }
};

struct RoundKernel : F32MapOp<> {  // current rounding direction: ties to even by default
  template <class V>
  static V apply(const Job&, V x) {
    return round_integral(x);
  }
};

// +1 or -1 by the sign of x; +0 for either zero and for every NaN.
template <class V>
inline V sign_factor(V x) {
  return select(x > V(0.0f), V(1.0f), select(x < V(0.0f), V(-1.0f), V(0.0f)));
}

struct SignKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    return sign_factor(x);
  }
};

// Dead zone [-threshold, threshold] maps to +0; the first test that holds decides, and both
// are ordered, so a NaN input or threshold lands in the dead zone.
struct ShrinkKernel : F32MapOp<ShrinkJob> {
  template <class V>
  static V apply(const Job& job, V x) {
    const V bias(job.bias), threshold(job.threshold);
    return select(x < flip_sign(threshold), x + bias, select(x > threshold, x - bias, V(0.0f)));
  }
};

// minNum(maxNum(x, minValue), maxValue): a NaN operand of either step yields the other one, and
// equal operands keep the bits of minValue (first step) and of y (second step).
struct ClipKernel : F32MapOp<ClipJob> {
  template <class V>
  static V apply(const Job& job, V x) {
    const V lo(job.minValue), hi(job.maxValue);
    // With minValue not NaN the first step never yields NaN, so both steps are exactly the
    // max/min rule (b on NaN or equality): two instructions instead of three compares, two
    // mask ors and two blends. The test is on the job, the same for every element.
    if (!is_nan(job.minValue)) return min_or_second(hi, max_or_second(x, lo));
    const V y = select((x > lo) | is_nan(lo), x, lo);
    return select((hi < y) | is_nan(y), hi, y);
  }
};

}  // namespace
}  // namespace swath

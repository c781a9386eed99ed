// Trigonometric kernels: one function each, nothing around it. Sin, Cos and Tan are our own
// (kernels/math/trig.h: the same bits on every path); Asin, Acos and Atan SLEEF's 3.5-ULP
// functions, whose scalar, 8-lane and 16-lane forms may differ in the last bits, all within the
// bound.
#pragma once

#include "kernels/math/trig.h"
#include "kernels/op_shapes.h"
#include "kernels/simd/scalar.h"
#include "swath/abi.h"

namespace swath {
namespace {

struct SinKernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job&, V x) {
    return math::sin(x);
  }
};

struct CosKernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job&, V x) {
    return math::cos(x);
  }
};

struct TanKernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job&, V x) {
    return math::tan(x);
  }
};

struct AsinKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    return sleef_asin_u35(x);
  }
};

struct AcosKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    return sleef_acos_u35(x);
  }
};

struct AtanKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    return sleef_atan_u35(x);
  }
};

}  // namespace
}  // namespace swath

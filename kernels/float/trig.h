// Trigonometric kernels: SLEEF's 3.5-ULP functions, nothing around them. The lane type picks
// the scalar, 8-lane or 16-lane form; the forms may differ in the last bits, all within the
// bound.
#pragma once

#include "kernels/math/inverse_trig.h"
#include "kernels/op_shapes.h"
#include "kernels/simd/scalar.h"
#include "swath/abi.h"

namespace swath {
namespace {

struct SinKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    return sleef_sin_u35(x);
  }
};

struct CosKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    return sleef_cos_u35(x);
  }
};

struct TanKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    return sleef_tan_u35(x);
  }
};

// The inverse functions are our own (kernels/math/inverse_trig.h): the same bits on every path.
struct AsinKernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job&, V x) {
    return math::asin(x);
  }
};

struct AcosKernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job&, V x) {
    return math::acos(x);
  }
};

struct AtanKernel : F32MapOp<> {
  static constexpr bool kLongChain = true;
  template <class V>
  static V apply(const Job&, V x) {
    return math::atan(x);
  }
};

}  // namespace
}  // namespace swath

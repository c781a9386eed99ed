// Trigonometric kernels: one function each, nothing around it, our own (kernels/math/trig.h and
// kernels/math/inverse_trig.h), each within 3.5 ulp and the same bits on every path.
#pragma once

#include "kernels/math/inverse_trig.h"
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

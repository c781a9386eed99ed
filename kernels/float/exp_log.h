// Exponential and logarithmic kernels. The SLEEF values come from the lane layer's bindings:
// the scalar, 8-lane or 16-lane form of the same function, by the lane type.
#pragma once

#include "kernels/op_shapes.h"
#include "kernels/simd/scalar.h"
#include "swath/abi.h"

namespace swath {
namespace {

struct ExpKernel : MapOp<UnaryF32Job, Types<float>, Types<float>> {
  template <class V>
  static V apply(const Job&, V x) {
    return sleef_exp_u10(x);
  }
};

}  // namespace
}  // namespace swath

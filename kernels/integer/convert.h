// Element-type conversions.
#pragma once

#include <cstdint>

#include "host/host_function_table.h"
#include "kernels/op_shapes.h"
#include "kernels/simd/lane_types.h"
#include "swath/abi.h"

namespace swath {
namespace {

// Sign-extended: the lane layer's load widens by the element's signedness.
struct CastInt8ToIntKernel : MapOp<ConvertJob, Types<int8_t>, Types<int32_t>> {
  template <class I>
  static I apply(const Job&, I x) {
    return x;
  }
};

// The host's conversion of the half's bits, zero-extended, stored as it returns it. One host
// call per element.
struct CastHalfToFloatKernel : PerElementOp<ConvertJob, Types<Half>, Types<float>> {
  static void apply(const Job& job, int32_t i) {
    const Half x = static_cast<const Half*>(job.input)[i];
    static_cast<float*>(job.output)[i] = host::hostFunctions.halfToFloat(x.bits);
  }
};

}  // namespace
}  // namespace swath

// Sequences from the absolute index, and the kernel that writes nothing.
#pragma once

#include <cstdint>

#include "kernels/op_shapes.h"
#include "kernels/simd/lane_types.h"
#include "kernels/simd/scalar.h"
#include "swath/abi.h"

namespace swath {
namespace {

// start + delta * i: the absolute index rounded to float first, then two separately rounded
// operations, the same on every path.
struct RangeKernel : GenerateOp<RangeF32Job, Types<float>> {
  template <class I>
  static Rebind<float, I> apply(const Job& job, I index) {
    using V = Rebind<float, I>;
    return V(job.start) + convert_to_float(index) * V(job.delta);
  }
};

// start + delta * i modulo 2^32, from the absolute index.
struct RangeIntKernel : GenerateOp<RangeI32Job, Types<int32_t>> {
  template <class I>
  static I apply(const Job& job, I index) {
    return I(job.start) + I(job.delta) * index;
  }
};

// Takes part in the range protocol and writes nothing: every element keeps its bits.
struct NoOpUIntKernel : PerElementOp<NoOpJob, Types<uint32_t>, Types<uint32_t>> {
  static void apply(const Job&, int32_t) {}
};

}  // namespace
}  // namespace swath

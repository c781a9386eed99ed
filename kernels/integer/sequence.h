// Predicates and sequences.
#pragma once

#include <cstdint>

#include "kernels/op_shapes.h"
#include "kernels/simd/lane_types.h"
#include "kernels/simd/scalar.h"
#include "swath/abi.h"

namespace swath {
namespace {

// 1 for every NaN (either sign, quiet or signalling, any payload), else 0: the bits without
// the sign, compared as an unsigned integer with those of infinity. No float operation, so no
// floating-point exception.
struct IsNaNKernel : MapOp<IsNaNJob, Types<float>, Types<int32_t>> {
  template <class V>
  static Rebind<int32_t, V> apply(const Job&, V x) {
    using U = Rebind<uint32_t, V>;
    using I = Rebind<int32_t, V>;
    const U magnitude = bit_cast_to<uint32_t>(x) & U(0x7fffffffu);
    return select(rebind_mask<int32_t>(magnitude > U(0x7f800000u)), I(1), I(0));
  }
};

// start + delta * i: the absolute index rounded to float first, then two separately rounded
// operations, the same on every path.
struct RangeKernel : GenerateOp<RangeF32Job, Types<float>> {
  template <class I>
  static Rebind<float, I> apply(const Job& job, I index) {
    using V = Rebind<float, I>;
    return V(job.start) + convert_to_float(index) * V(job.delta);
  }
};

}  // namespace
}  // namespace swath

// Predicates and sequences: which floats are NaN or infinite, sequences from the absolute index,
// and the kernel that writes nothing.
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

// 1 for negative infinity when detectNegative is set, for positive infinity when detectPositive
// is set, else 0; any nonzero flag byte is set. One integer test of the bits whatever the flags:
// with both set the sign is masked off, with one the sign must match, with neither the test asks
// for a bit the mask has cleared, which nothing passes. No float operation, so no exception.
struct IsInfKernel : MapOp<IsInfJob, Types<float>, Types<int32_t>> {
  template <class V>
  static Rebind<int32_t, V> apply(const Job& job, V x) {
    using U = Rebind<uint32_t, V>;
    using I = Rebind<int32_t, V>;
    // Without branches, so that the compiler keeps both constants out of the element loop.
    const uint32_t negative = job.detectNegative != 0, positive = job.detectPositive != 0;
    const uint32_t either = negative | positive;
    const uint32_t mask = either * 0x7fffffffu | (negative ^ positive) << 31;
    const uint32_t wanted = either * 0x7f800000u | (negative & ~positive) << 31 | (1u - either);
    const U bits = bit_cast_to<uint32_t>(x) & U(mask);
    return select(rebind_mask<int32_t>(bits == U(wanted)), I(1), I(0));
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

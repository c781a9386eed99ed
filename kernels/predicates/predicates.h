// Predicates: which floats are NaN or infinite.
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
// is set, else 0; any nonzero flag byte is set. A cleared flag compares with NaN in place of its
// infinity, which no input equals, so the test is the same two compares whatever the flags.
struct IsInfKernel : MapOp<IsInfJob, Types<float>, Types<int32_t>> {
  template <class V>
  static Rebind<int32_t, V> apply(const Job& job, V x) {
    using I = Rebind<int32_t, V>;
    constexpr float kInf = __builtin_inff();
    const V negative(job.detectNegative != 0 ? -kInf : __builtin_nanf(""));
    const V positive(job.detectPositive != 0 ? kInf : __builtin_nanf(""));
    return select(rebind_mask<int32_t>((x == negative) | (x == positive)), I(1), I(0));
  }
};

}  // namespace
}  // namespace swath

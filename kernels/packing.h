// 32-bit values in and out of pairs of float arrays, through checked buffers. The floats are
// raw bit patterns: no float operation touches them.
#pragma once

#include <cstdint>
#include <tuple>

#include "kernels/op_shapes.h"
#include "kernels/simd/lane_types.h"
#include "swath/abi.h"

namespace swath {
namespace {

// The sign and exponent of 1.0: each 16-bit half becomes 1 + v * 2^-23.
constexpr uint32_t kOneBits = 0x3F800000u;

// The low half is written before the high half, so a failure on highOutput leaves lowOutput
// written for that index.
struct UnpackUInt32ToFloatPairKernel
    : CheckedMapOp<UnpackJob, Types<uint32_t>, Types<float, float>> {
  template <class U>
  static auto apply(const Job&, U x) {
    const U low = U(kOneBits) | (x & U(0xFFFFu));
    const U high = U(kOneBits) | shift_right<16>(x);
    return std::tuple{bit_cast_to<float>(low), bit_cast_to<float>(high)};
  }
};

// Both inputs are read before the output is stored; their upper 16 bits are discarded.
struct PackFloatPairToUInt32Kernel : CheckedMapOp<PackJob, Types<float, float>, Types<uint32_t>> {
  template <class V>
  static auto apply(const Job&, V low, V high) {
    using U = Rebind<uint32_t, V>;
    return shift_left<16>(bit_cast_to<uint32_t>(high)) | (bit_cast_to<uint32_t>(low) & U(0xFFFFu));
  }
};

}  // namespace
}  // namespace swath

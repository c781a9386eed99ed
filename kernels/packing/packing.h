// 32-bit values in and out of pairs of float arrays, through checked buffers. The floats are
// raw bit patterns: no float operation touches them.
#pragma once

#include <cstdint>

#include "binding/checked_buffer.h"
#include "kernels/op_shapes.h"
#include "swath/abi.h"

namespace swath {
namespace {

// The sign and exponent of 1.0: each 16-bit half becomes 1 + v * 2^-23.
constexpr uint32_t kOneBits = 0x3F800000u;

// The low half is written before the high half, so a failure on highOutput leaves lowOutput
// written for that index.
struct UnpackUInt32ToFloatPairKernel
    : PerElementOp<UnpackJob, Types<uint32_t>, Types<float, float>> {
  static void apply(const Job& job, int32_t i) {
    const uint32_t x = job.input[i];
    host::CheckedWrite<uint32_t>(job.lowOutput, i, kOneBits | (x & 0xFFFFu));
    host::CheckedWrite<uint32_t>(job.highOutput, i, kOneBits | (x >> 16));
  }
};

// Both inputs are read before the output is stored; their upper 16 bits are discarded.
struct PackFloatPairToUInt32Kernel : PerElementOp<PackJob, Types<float, float>, Types<uint32_t>> {
  static void apply(const Job& job, int32_t i) {
    const uint32_t lo = host::CheckedRead<uint32_t>(job.lowInput, i) & 0xFFFFu;
    const uint32_t hi = host::CheckedRead<uint32_t>(job.highInput, i);
    job.output[i] = (hi << 16) | lo;
  }
};

}  // namespace
}  // namespace swath

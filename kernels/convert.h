// Element-type conversions.
#pragma once

#include <cstdint>

#include "host/host_function_table.h"
#include "kernels/op_shapes.h"
#include "kernels/simd/lane_types.h"
#include "kernels/simd/scalar.h"
#include "swath/abi.h"

namespace swath {
namespace {

// Exponent bits zero and not a zero.
inline bool is_subnormal(float x) {
  const uint32_t u = bits_of(x);
  return (u & 0x7f800000u) == 0 && (u & 0x7fffffffu) != 0;
}

// ---- Halves: one host call per element ------------------------------------------------------

// The host's conversion of the half's bits, zero-extended, stored as it returns it.
struct CastHalfToFloatKernel : PerElementOp<ConvertJob, Types<Half>, Types<float>> {
  static void apply(const Job& job, int32_t i) {
    const Half x = static_cast<const Half*>(job.input)[i];
    static_cast<float*>(job.output)[i] = host::hostFunctions.halfToFloat(x.bits);
  }
};

// As CastHalfToFloatKernel, but a subnormal result becomes +0 whatever its sign.
struct CastHalfToFloatFlushDenormalsKernel : PerElementOp<ConvertJob, Types<Half>, Types<float>> {
  static void apply(const Job& job, int32_t i) {
    const Half x = static_cast<const Half*>(job.input)[i];
    const float y = host::hostFunctions.halfToFloat(x.bits);
    static_cast<float*>(job.output)[i] = is_subnormal(y) ? 0.0f : y;
  }
};

// A subnormal input gives +0 without asking the host; anything else is clamped to the finite
// half range (infinities included, NaN passed as it is) and converted by the host.
struct CastFloatToHalfKernel : PerElementOp<ConvertJob, Types<float>, Types<Half>> {
  static void apply(const Job& job, int32_t i) {
    const float x = static_cast<const float*>(job.input)[i];
    Half& y = static_cast<Half*>(job.output)[i];
    if (is_subnormal(x)) {
      y.bits = 0;
      return;
    }
    constexpr float kHalfMax = 65504.0f;
    const float clamped = x < -kHalfMax ? -kHalfMax : (x > kHalfMax ? kHalfMax : x);
    y.bits = host::hostFunctions.floatToHalf(clamped);
  }
};

// ---- Narrowing ------------------------------------------------------------------------------

// Clamped to [-2^31, 2^31] as doubles, then rounded to nearest float: infinities give ±2^31,
// and a NaN is the second operand of both clamps, so it stays a NaN with its bits. Clamping
// the top at 2^31 rather than mapping everything above 2147483647 there is the same result:
// every double between the two rounds to 2^31.
struct CastDoubleToFloatKernel : MapOp<ConvertJob, Types<double>, Types<float>> {
  template <class D>
  static Rebind<float, D> apply(const Job&, D x) {
    return convert_to_float(min_or_second(D(2147483648.0), max_or_second(D(-2147483648.0), x)));
  }
};

// Saturated at 2147483647; an unsigned input is never negative.
struct CastUInt64ToIntKernel : MapOp<ConvertJob, Types<uint64_t>, Types<int32_t>> {
  template <class U>
  static Rebind<int32_t, U> apply(const Job&, U x) {
    const U high(uint64_t{INT32_MAX});
    return narrow_to_int32(select(x < high, x, high));
  }
};

// Saturated at -2147483648 and 2147483647.
struct CastInt64ToIntKernel : MapOp<ConvertJob, Types<int64_t>, Types<int32_t>> {
  template <class I>
  static Rebind<int32_t, I> apply(const Job&, I x) {
    return narrow_to_int32(
        min_or_second(I(int64_t{INT32_MAX}), max_or_second(I(int64_t{INT32_MIN}), x)));
  }
};

// Saturated at 2147483647. Equal element sizes: works in place.
struct CastUInt32ToIntKernel : MapOp<ConvertJob, Types<uint32_t>, Types<int32_t>> {
  template <class U>
  static Rebind<int32_t, U> apply(const Job&, U x) {
    const U high(uint32_t{INT32_MAX});
    return bit_cast_to<int32_t>(select(x < high, x, high));
  }
};

// ---- Widening -------------------------------------------------------------------------------

// The lane layer's load widens by the element's signedness, so the lanes are the result.
template <class Elem>
struct WidenToInt : MapOp<ConvertJob, Types<Elem>, Types<int32_t>> {
  template <class I>
  static I apply(const ConvertJob&, I x) {
    return x;
  }
};
struct CastUInt16ToIntKernel : WidenToInt<uint16_t> {};
struct CastInt16ToIntKernel : WidenToInt<int16_t> {};
struct CastUInt8ToIntKernel : WidenToInt<uint8_t> {};
struct CastInt8ToIntKernel : WidenToInt<int8_t> {};

// 1 for any nonzero byte.
struct CastBoolToIntKernel : MapOp<ConvertJob, Types<Bool8>, Types<int32_t>> {
  template <class I>
  static I apply(const Job&, I x) {
    return select(x == I(0), I(0), I(1));
  }
};

// ---- Between float and int32 ----------------------------------------------------------------

// Truncated toward zero; NaN and values outside the int32 range give -2147483648 on every path.
// Equal element sizes: works in place.
struct CastFloatToIntKernel : MapOp<ConvertJob, Types<float>, Types<int32_t>> {
  template <class V>
  static Rebind<int32_t, V> apply(const Job&, V x) {
    return convert_to_int32(x);
  }
};

// The nearest float, ties to even. Equal element sizes: works in place.
struct CastIntToFloatKernel : MapOp<ConvertJob, Types<int32_t>, Types<float>> {
  template <class I>
  static Rebind<float, I> apply(const Job&, I x) {
    return convert_to_float(x);
  }
};

// ---- 8-bit quantization ---------------------------------------------------------------------

// round(x / scale) + zeroPoint, clamped to 0..255: a true division, rounding to nearest with
// ties to even, one float addition. max_or_second gives its second operand for a NaN sum, so
// NaN becomes 0.
struct QuantizeToUInt8Kernel : MapOp<QuantizeU8Job, Types<float>, Types<uint8_t>> {
  template <class V>
  static Rebind<int32_t, V> apply(const Job& job, V x) {
    const V sum = round_integral(x / V(job.scale)) + V(static_cast<float>(job.zeroPoint));
    return convert_to_int32(min_or_second(max_or_second(sum, V(0.0f)), V(255.0f)));
  }
};

// scale * (x - zeroPoint): the difference is exact in int32 and in float, then one rounding.
struct DequantizeUInt8Kernel : MapOp<DequantizeU8Job, Types<uint8_t>, Types<float>> {
  template <class I>
  static Rebind<float, I> apply(const Job& job, I x) {
    return convert_to_float(x - I(job.zeroPoint)) * Rebind<float, I>(job.scale);
  }
};

}  // namespace
}  // namespace swath

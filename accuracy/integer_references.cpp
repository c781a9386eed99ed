// The references of the integer, conversion, predicate, sequence and packing kernels, each
// written from the kernel's definition. Wrap-around arithmetic is done on uint32_t, where it is
// defined, and read back as int32_t.
#include <cmath>
#include <cstdint>

#include "accuracy/element_forms.h"
#include "accuracy/half_reference.h"
#include "accuracy/reference_parts.h"
#include "swath/abi.h"

namespace swath::accuracy {
namespace {

using forms::Index;
using forms::steps_of;

uint32_t u(int32_t x) { return static_cast<uint32_t>(x); }
int32_t s(uint32_t x) { return static_cast<int32_t>(x); }  // modulo 2^32

// ---- 32-bit integer and logical -------------------------------------------------------------

int32_t bitwise_not(int32_t x) { return s(~u(x)); }
int32_t neg_int(int32_t x) { return s(0u - u(x)); }
// INT32_MIN has no positive counterpart: its negation wraps back to INT32_MIN, which is the result
// here and in neg_int.
int32_t abs_int(int32_t x) { return x >= 0 ? x : s(0u - u(x)); }
int32_t square_int(int32_t x) { return s(u(x) * u(x)); }
int32_t sign_int(int32_t x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }
int32_t logical_not_int(int32_t x) { return x == 0 ? 1 : 0; }
// With alpha 2, x = 2^30 and beta 1 the product is 0x80000000 and the sum 0x80000001, read back as
// -2147483647.
int32_t affine_int(const AffineI32Job& job, int32_t x) {
  const uint32_t product = u(x) * u(job.alpha);
  return s(product + u(job.beta));
}

// ---- Conversions ----------------------------------------------------------------------------

bool is_subnormal(float x) { return std::fpclassify(x) == FP_SUBNORMAL; }

float half_to_float(uint16_t h) { return half_to_float_reference(h); }
float half_to_float_flushed(uint16_t h) {
  const float f = half_to_float_reference(h);
  return is_subnormal(f) ? 0.0f : f;
}
// A subnormal input gives +0 whatever its sign, while -0 keeps its sign. Clamping comes before the
// conversion, so even an infinity ends at magnitude 65504: 70000 gives 0x7BFF. A NaN fails both
// comparisons and is converted as a NaN.
uint16_t float_to_half(float x) {
  if (is_subnormal(x)) return 0;
  float clamped = x;
  if (x < -65504.0f) clamped = -65504.0f;
  if (x > 65504.0f) clamped = 65504.0f;
  return float_to_half_reference(clamped);
}
// Saturates at the int32 range, not the float range, so 1e300 gives 2^31 and the cast never gets a
// finite value too large for a float. A NaN reaches the cast.
float double_to_float(double x) {
  if (x < -2147483648.0) return -2147483648.0f;
  if (x > 2147483647.0) return 2147483648.0f;
  return static_cast<float>(x);  // to nearest, ties to even
}
int32_t uint64_to_int(uint64_t x) { return x >= 2147483647u ? INT32_MAX : static_cast<int32_t>(x); }
// The bounds lie one inside the int32 range, yet no in-range value changes: -2147483648, caught by
// the first test, gives INT32_MIN, which is itself.
int32_t int64_to_int(int64_t x) {
  if (x < -2147483647) return INT32_MIN;
  if (x >= 2147483647) return INT32_MAX;
  return static_cast<int32_t>(x);
}
int32_t uint32_to_int(uint32_t x) { return x >= 2147483647u ? INT32_MAX : static_cast<int32_t>(x); }
int32_t uint16_to_int(uint16_t x) { return x; }
// Sign-extends: the bits 0xFFFF give -1 here and 65535 in uint16_to_int.
int32_t int16_to_int(int16_t x) { return x; }
int32_t uint8_to_int(uint8_t x) { return x; }
int32_t int8_to_int(int8_t x) { return x; }
int32_t bool_to_int(uint8_t x) { return x != 0 ? 1 : 0; }
// Out-of-range input does not saturate by sign: 3e9 and +infinity give INT32_MIN, just as a NaN
// does.
int32_t float_to_int(float x) {
  // Every float in [-2^31, 2^31) truncates to an int32; NaN fails the test.
  if (!(x >= -2147483648.0f && x < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(x);  // toward zero
}
float int_to_float(int32_t x) { return static_cast<float>(x); }  // to nearest, ties to even
// Rounds before the zero point is added, so ties go to the even quotient: with scale 0.5 and
// zeroPoint 1, x = 1.25 gives 2.5, then 2, then 3, where adding first would give 3.5 and then 4.
uint8_t quantize(const QuantizeU8Job& job, float x) {
  const float quotient = x / job.scale;
  const float rounded = std::nearbyint(quotient);  // ties to even in the default mode
  const float sum = rounded + static_cast<float>(job.zeroPoint);
  if (!(sum >= 0.0f)) return 0;  // below zero, or NaN
  if (sum > 255.0f) return 255;
  // Both range tests must come first, as converting a float that a uint8_t cannot hold is
  // undefined.
  return static_cast<uint8_t>(sum);
}
// Subtracts as signed integers, so inputs below the zero point go negative: x = 3, zeroPoint 10
// and scale 0.5 give -3.5.
float dequantize(const DequantizeU8Job& job, uint8_t x) {
  const int32_t difference = int32_t{x} - int32_t{job.zeroPoint};
  return job.scale * static_cast<float>(difference);
}

// ---- Predicates and sequences ---------------------------------------------------------------

int32_t is_nan(float x) { return (bits_of(x) & 0x7FFFFFFFu) > 0x7F800000u ? 1 : 0; }
int32_t is_inf(const IsInfJob& job, float x) {
  if (x == -INFINITY && job.detectNegative != 0) return 1;
  if (x == INFINITY && job.detectPositive != 0) return 1;
  return 0;
}
// Each element comes from its index alone, so rounding errors do not build up along the sequence.
// Above 2^24 the index itself can round: 16777217 becomes 16777216.
float range(const RangeF32Job& job, Index i) {
  const float index = static_cast<float>(i.i);
  const float product = job.delta * index;
  return job.start + product;
}
// Wraps past the int32 range: start INT32_MAX with delta 1 gives INT32_MIN at index 1.
int32_t range_int(const RangeI32Job& job, Index i) {
  const uint32_t product = u(job.delta) * u(i.i);
  return s(u(job.start) + product);
}

// `data` is read and written: it keeps its element.
void no_op(const std::byte*, int32_t, const uint64_t* in, uint64_t* out, SleefValues&) {
  out[0] = in[0];
}

// ---- Checked 16-bit packing -----------------------------------------------------------------

// input -> lowOutput, highOutput: each half in the low mantissa bits of a float near 1.0.
void unpack(const std::byte*, int32_t, const uint64_t* in, uint64_t* out, SleefValues&) {
  const auto x = static_cast<uint32_t>(in[0]);
  out[0] = 0x3F800000u | (x & 0xFFFFu);
  // x >> 16 is at most 0xFFFF, so the exponent bits stay untouched and both outputs lie in [1,
  // 1.0079). 0x12345678 gives 0x3F805678 and 0x3F801234.
  out[1] = 0x3F800000u | (x >> 16);
}
// lowInput, highInput -> output: the low 16 bits of each joined.
void pack(const std::byte*, int32_t, const uint64_t* in, uint64_t* out, SleefValues&) {
  const auto low = static_cast<uint32_t>(in[0]) & 0xFFFFu;
  const auto high = static_cast<uint32_t>(in[1]);
  // The shift pushes the upper half of highInput out, so 0x3F805678 and 0x3F801234 give 0x12345678
  // back.
  out[0] = static_cast<uint32_t>(high << 16) | low;
}

// steps_of handles one element in and one out. unpack and pack need two slots on one side and
// no_op copies raw bits, so these three are written as ElementSteps themselves.
const KernelReference kReferences[] = {
    {"BitwiseNotIntKernel", steps_of<&bitwise_not>},
    {"NegIntKernel", steps_of<&neg_int>},
    {"AbsIntKernel", steps_of<&abs_int>},
    {"SquareIntKernel", steps_of<&square_int>},
    {"SignIntKernel", steps_of<&sign_int>},
    {"LogicalNotIntKernel", steps_of<&logical_not_int>},
    {"AffineIntKernel", steps_of<&affine_int>},

    {"CastHalfToFloatKernel", steps_of<&half_to_float>},
    {"CastHalfToFloatFlushDenormalsKernel", steps_of<&half_to_float_flushed>},
    {"CastFloatToHalfKernel", steps_of<&float_to_half>},
    {"CastDoubleToFloatKernel", steps_of<&double_to_float>},
    {"CastUInt64ToIntKernel", steps_of<&uint64_to_int>},
    {"CastInt64ToIntKernel", steps_of<&int64_to_int>},
    {"CastUInt32ToIntKernel", steps_of<&uint32_to_int>},
    {"CastUInt16ToIntKernel", steps_of<&uint16_to_int>},
    {"CastInt16ToIntKernel", steps_of<&int16_to_int>},
    {"CastUInt8ToIntKernel", steps_of<&uint8_to_int>},
    {"CastInt8ToIntKernel", steps_of<&int8_to_int>},
    {"CastBoolToIntKernel", steps_of<&bool_to_int>},
    {"CastFloatToIntKernel", steps_of<&float_to_int>},
    {"CastIntToFloatKernel", steps_of<&int_to_float>},
    {"QuantizeToUInt8Kernel", steps_of<&quantize>},
    {"DequantizeUInt8Kernel", steps_of<&dequantize>},

    {"IsNaNKernel", steps_of<&is_nan>},
    {"IsInfKernel", steps_of<&is_inf>},
    {"RangeKernel", steps_of<&range>},
    {"RangeIntKernel", steps_of<&range_int>},
    {"NoOpUIntKernel", &no_op},

    {"UnpackUInt32ToFloatPairKernel", &unpack},
    {"PackFloatPairToUInt32Kernel", &pack},
};

}  // namespace

std::span<const KernelReference> integer_kernel_references() { return kReferences; }

}  // namespace swath::accuracy

// Exact binary16 <-> binary32 conversions: the CPU's own instructions where it has them (F16C on
// x86-64, FCVT on every AArch64 CPU), a portable path otherwise. Both give the same bits for
// every input: a NaN keeps the top bits of its payload and comes out quiet.
#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include <bit>
#include <cstdint>

#include "swath/engine.h"

namespace swath {
namespace {

constexpr uint32_t kQuietBit32 = 0x00400000u;
constexpr uint16_t kQuietBit16 = 0x0200u;

#if defined(__aarch64__)

// FCVT in the default FPCR: round to nearest even, subnormals kept, NaNs quieted with their
// payload (not the default NaN).
float half_to_float_hardware(uint16_t half) {
  return static_cast<float>(std::bit_cast<__fp16>(half));
}
uint16_t float_to_half_hardware(float value) {
  return std::bit_cast<uint16_t>(static_cast<__fp16>(value));
}
bool cpu_has_half_conversions() { return true; }

#else

__attribute__((target("f16c"))) float half_to_float_hardware(uint16_t half) {
  return _cvtsh_ss(half);
}

__attribute__((target("f16c"))) uint16_t float_to_half_hardware(float value) {
  return _cvtss_sh(value, _MM_FROUND_TO_NEAREST_INT);
}

// F16C is VEX-encoded, so it also needs the OS to save the vector state (OSXSAVE, XCR0 bits 1-2).
bool cpu_has_half_conversions() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool f16c = ecx & (1u << 29), avx = ecx & (1u << 28), osxsave = ecx & (1u << 27);
  if (!(f16c && avx && osxsave)) return false;
  uint32_t xcr0Low = 0, xcr0High = 0;
  __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
  return (xcr0Low & 0x6u) == 0x6u;
}

#endif

struct Converters {
  float (*toFloat)(uint16_t);
  uint16_t (*toHalf)(float);
  bool hardware;
};

const Converters& converters() {
  static const Converters chosen =
      cpu_has_half_conversions()
          ? Converters{half_to_float_hardware, float_to_half_hardware, true}
          : Converters{detail::half_to_float_software, detail::float_to_half_software, false};
  return chosen;
}

// The host functions' own shapes, so that the library calls the conversion itself.
#if defined(__x86_64__)
__attribute__((target("f16c")))
#endif
float host_half_to_float_hardware(uint32_t half) {
  return half_to_float_hardware(static_cast<uint16_t>(half));
}
float host_half_to_float_software(uint32_t half) {
  return detail::half_to_float_software(static_cast<uint16_t>(half));
}

}  // namespace

namespace internal {

HalfToFloatFn host_half_to_float_routine() {
  return converters().hardware ? host_half_to_float_hardware : host_half_to_float_software;
}
FloatToHalfFn host_float_to_half_routine() { return converters().toHalf; }

}  // namespace internal

namespace detail {

float half_to_float_software(uint16_t half) {
  const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
  const uint32_t exponent = (half >> 10) & 0x1fu;
  uint32_t mantissa = half & 0x3ffu;
  if (exponent == 0x1f) {
    // Infinity keeps its bits; a NaN keeps its payload and comes out quiet.
    const uint32_t nanBits = mantissa ? kQuietBit32 : 0;
    return std::bit_cast<float>(sign | 0x7f800000u | nanBits | (mantissa << 13));
  }
  if (exponent != 0)
    return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
  if (mantissa == 0) return std::bit_cast<float>(sign);
  // Subnormal half: shift the leading one up to the implicit bit; every such value is a
  // normal float.
  int shift = 0;
  while (!(mantissa & 0x400u)) {
    mantissa <<= 1;
    ++shift;
  }
  const uint32_t biased = static_cast<uint32_t>(113 - shift);
  return std::bit_cast<float>(sign | (biased << 23) | ((mantissa & 0x3ffu) << 13));
}

uint16_t float_to_half_software(float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  const auto sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
  const uint32_t magnitude = bits & 0x7fffffffu;
  if (magnitude > 0x7f800000u)
    return static_cast<uint16_t>(sign | 0x7c00u | kQuietBit16 | ((magnitude >> 13) & 0x3ffu));
  // 65520 is halfway between the largest half (65504) and 65536; it and everything above
  // round to infinity.
  if (magnitude >= 0x477ff000u) return static_cast<uint16_t>(sign | 0x7c00u);
  if (magnitude >= 0x38800000u) {
    // Normal half: rebias the exponent and round the 13 dropped bits to nearest even. A
    // mantissa carry moves into the exponent, which is the correct next value.
    const uint32_t rebiased = magnitude - 0x38000000u;
    const uint32_t rounded = rebiased + 0xfffu + ((rebiased >> 13) & 1u);
    return static_cast<uint16_t>(sign | (rounded >> 13));
  }
  // Below the smallest normal half: the result counts units of 2^-24. Anything up to 2^-25
  // (the tie with zero) becomes zero.
  if (magnitude <= 0x33000000u) return sign;
  const uint32_t exponent = magnitude >> 23;
  const uint32_t significand = (magnitude & 0x7fffffu) | 0x800000u;
  const uint32_t shift = 126 - exponent;  // 14..24 here
  uint32_t units = significand >> shift;
  const uint32_t rest = significand & ((1u << shift) - 1);
  const uint32_t halfway = 1u << (shift - 1);
  if (rest > halfway || (rest == halfway && (units & 1u))) ++units;
  return static_cast<uint16_t>(sign | units);
}

bool half_conversions_use_f16c() { return converters().hardware; }

}  // namespace detail

float half_to_float(uint16_t half) { return converters().toFloat(half); }
uint16_t float_to_half(float value) { return converters().toHalf(value); }

}  // namespace swath

#include "accuracy/half_reference.h"

#include "accuracy/float_bits.h"

namespace swath::accuracy {

float half_to_float_reference(uint16_t half) {
  const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
  const uint32_t exponent = (half >> 10) & 0x1Fu;
  uint32_t mantissa = half & 0x3FFu;
  if (exponent == 0x1F) {  // infinity or NaN
    return float_of(sign | 0x7F800000u | (mantissa != 0 ? 0x00400000u | (mantissa << 13) : 0u));
  }
  if (exponent == 0) {
    if (mantissa == 0) return float_of(sign);
    // Subnormal: mantissa * 2^-24. Shift the leading one up to bit 10, the implicit bit.
    int32_t e = -14;
    while ((mantissa & 0x400u) == 0) {
      mantissa <<= 1;
      --e;
    }
    return float_of(sign | static_cast<uint32_t>(e + 127) << 23 | (mantissa & 0x3FFu) << 13);
  }
  return float_of(sign | (exponent - 15 + 127) << 23 | mantissa << 13);
}

uint16_t float_to_half_reference(float value) {
  const uint32_t bits = bits_of(value);
  const auto sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
  const uint32_t magnitude = bits & 0x7FFFFFFFu;
  if (magnitude > 0x7F800000u) {  // NaN
    return static_cast<uint16_t>(sign | 0x7E00u | ((magnitude >> 13) & 0x3FFu));
  }
  if (magnitude >= 0x477FF000u) return sign | 0x7C00u;  // 65520 and up, infinity
  const int32_t exponent = static_cast<int32_t>(magnitude >> 23) - 127;
  const uint32_t mantissa = magnitude & 0x7FFFFFu;
  // Round `kept` (what survives a right shift by `shift`) by the bits shifted out.
  const auto rounded = [](uint32_t significand, int shift) {
    const uint32_t kept = significand >> shift;
    const uint32_t rest = significand & ((1u << shift) - 1);
    const uint32_t halfway = 1u << (shift - 1);
    return kept + ((rest > halfway || (rest == halfway && (kept & 1u))) ? 1u : 0u);
  };
  if (exponent >= -14) {
    // A normal half: its exponent above the float's 23 mantissa bits, shifted down by 13. A
    // carry out of the mantissa moves the exponent up, as it should.
    const uint32_t joined = static_cast<uint32_t>(exponent + 15) << 23 | mantissa;
    return static_cast<uint16_t>(sign | rounded(joined, 13));
  }
  // A subnormal half counts units of 2^-24; the float is (2^23 + mantissa) * 2^(exponent - 23).
  if (magnitude < 0x00800000u) return sign;  // float subnormals: far below 2^-25
  const int shift = -exponent - 1;           // 14 for 2^-15, 24 for 2^-25
  if (shift > 24) return sign;
  return static_cast<uint16_t>(sign | rounded(0x800000u | mantissa, shift));
}

}  // namespace swath::accuracy

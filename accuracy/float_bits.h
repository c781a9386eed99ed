// Float bit helpers shared by the tests and the accuracy judges (no GoogleTest here, so the
// swath command links them too).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace swath::accuracy {

inline uint32_t bits_of(float x) {
  uint32_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}
inline float float_of(uint32_t u) {
  float x;
  std::memcpy(&x, &u, sizeof x);
  return x;
}
inline bool is_nan_bits(uint32_t u) { return (u & 0x7fffffffu) > 0x7f800000u; }
inline bool is_signalling_nan_bits(uint32_t u) { return is_nan_bits(u) && (u & 0x00400000u) == 0; }
// "0x7FC00001"
std::string hex32(uint32_t u);
// "0x7FC00001 (nan)", "0x40490FDB (3.14159274)": bits first, value for the reader.
std::string describe_bits(uint32_t u);

// True when `actual` is what `expected` demands: equal bits, or, with nanAsNan, both NaN.
inline bool same_float_bits(uint32_t actual, uint32_t expected, bool nanAsNan) {
  if (actual == expected) return true;
  return nanAsNan && is_nan_bits(actual) && is_nan_bits(expected);
}

}  // namespace swath::accuracy

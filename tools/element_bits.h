// Comparing output elements by their bits, as the demo and the kernel fuzzer judge the paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "swath/engine.h"

namespace swath::tools {

// True for a NaN of a floating-point element type (half, float, double).
inline bool is_nan_element(ElemType type, const std::byte* element) {
  uint64_t bits = 0;
  std::memcpy(&bits, element, elem_type_size(type));
  switch (type) {
    case ElemType::f16:
      return (bits & 0x7fff) > 0x7c00;
    case ElemType::f32:
      return (bits & 0x7fffffff) > 0x7f800000;
    case ElemType::f64:
      return (bits & 0x7fffffffffffffff) > 0x7ff0000000000000;
    default:
      return false;
  }
}

// Steps between two non-NaN floats on the binary32 lattice; +0 and -0 are one point.
inline uint64_t float_ulp_distance(const std::byte* a, const std::byte* b) {
  const auto ordinal = [](const std::byte* p) {
    uint32_t u;
    std::memcpy(&u, p, 4);
    return (u >> 31) ? -static_cast<int64_t>(u & 0x7fffffffu) : static_cast<int64_t>(u);
  };
  const int64_t d = ordinal(a) - ordinal(b);
  return static_cast<uint64_t>(d < 0 ? -d : d);
}

}  // namespace swath::tools

// Comparing output elements by their bits, as the demo and the kernel fuzzer judge the paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "accuracy/reference.h"
#include "element_types.h"
#include "swath/kernel_table.h"

namespace swath::tools {

// True for a NaN of a floating-point element type (half, float, double).
inline bool is_nan_element(ElemType type, const std::byte* element) {
  uint64_t bits = 0;
  std::memcpy(&bits, element, elem_type_size(type));
  return is_nan_bits(type, bits);
}

// Steps between two floats on the binary32 lattice (the reference helper's measure: +0 and -0
// are one point, 0 for two NaNs).
inline uint64_t float_ulp_distance(const std::byte* a, const std::byte* b) {
  float x, y;
  std::memcpy(&x, a, 4);
  std::memcpy(&y, b, 4);
  return accuracy::ulp_distance(x, y);
}

}  // namespace swath::tools

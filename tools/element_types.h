// The kernel table's element types as the command handles them, from swath/element_types.def:
// each type's kind, size, float format and NumPy type string, its C++ value type, and a
// float element's value.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "swath/kernel_table.h"

namespace swath::tools {

enum class ElemKind { none, binary_float, signed_int, unsigned_int, boolean };

struct ElementFormat {
  ElemKind kind;
  std::size_t bytes;
  int mantissaBits;  // a float type's stored mantissa bits; 0 otherwise
  std::string_view npyDescr;
};

constexpr ElementFormat element_format(ElemType type) {
  switch (type) {
    case ElemType::none:
      break;
#define SWATH_ELEMENT(name, value, kind, mantissa, npy) \
  case ElemType::name:                                  \
    return {ElemKind::kind, sizeof(value), mantissa, npy};
#include "swath/element_types.def"
#undef SWATH_ELEMENT
  }
  return {ElemKind::none, 0, 0, {}};
}

// The C++ type of one element of type T as a host stores it (a binary16 is its bits).
template <ElemType T>
struct ElementValue;
#define SWATH_ELEMENT(name, value, ...) \
  template <>                           \
  struct ElementValue<ElemType::name> { \
    using type = value;                 \
  };
#include "swath/element_types.def"
#undef SWATH_ELEMENT
template <ElemType T>
using element_value_t = typename ElementValue<T>::type;

// f.template operator()<T>() for the type T named by `type`; nothing for none.
template <class F>
void visit_element_type(ElemType type, F&& f) {
  switch (type) {
    case ElemType::none:
      return;
#define SWATH_ELEMENT(name, ...)             \
  case ElemType::name:                       \
    f.template operator()<ElemType::name>(); \
    return;
#include "swath/element_types.def"
#undef SWATH_ELEMENT
  }
}

// The position of the sign bit of a float type.
constexpr int sign_bit(const ElementFormat& f) { return static_cast<int>(8 * f.bytes) - 1; }

// True for a NaN of a float type: all exponent bits set and a nonzero mantissa.
constexpr bool is_nan_bits(ElemType type, uint64_t bits) {
  const ElementFormat f = element_format(type);
  if (f.kind != ElemKind::binary_float) return false;
  const uint64_t magnitudeMask = (uint64_t{1} << sign_bit(f)) - 1;
  const uint64_t infinity = magnitudeMask & ~((uint64_t{1} << f.mantissaBits) - 1);
  return (bits & magnitudeMask) > infinity;
}

// The value of a float element (exact in double for every float type of the list).
inline double float_value(ElemType type, uint64_t bits) {
  const ElementFormat f = element_format(type);
  const int m = f.mantissaBits, exponentBits = sign_bit(f) - m;
  const uint64_t fraction = bits & ((uint64_t{1} << m) - 1);
  const int exponent = static_cast<int>((bits >> m) & ((uint64_t{1} << exponentBits) - 1));
  const int bias = (1 << (exponentBits - 1)) - 1;
  double magnitude;
  if (exponent == (1 << exponentBits) - 1) {
    magnitude = fraction ? NAN : INFINITY;
  } else if (exponent == 0) {
    magnitude = std::ldexp(static_cast<double>(fraction), 1 - bias - m);
  } else {
    magnitude = std::ldexp(static_cast<double>(fraction | (uint64_t{1} << m)), exponent - bias - m);
  }
  return (bits >> sign_bit(f)) & 1 ? -magnitude : magnitude;
}

// The value of an integer or boolean element: sign-extended for a signed type.
constexpr int64_t integer_value(ElemType type, uint64_t bits) {
  const ElementFormat f = element_format(type);
  if (f.kind != ElemKind::signed_int || f.bytes == 8) return static_cast<int64_t>(bits);
  const int shift = 64 - static_cast<int>(8 * f.bytes);
  return static_cast<int64_t>(bits << shift) >> shift;
}

}  // namespace swath::tools

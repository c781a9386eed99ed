/*
 * Formats a float's bit pattern as eight uppercase hex digits, alone or followed by its value to
 * nine significant digits.
 */
#include "accuracy/float_bits.h"

#include <cinttypes>
#include <cstdio>

namespace swath::accuracy {

std::string hex32(uint32_t u) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08" PRIX32, u);
  return text;
}

std::string describe_bits(uint32_t u) {
  char text[64];
  std::snprintf(text, sizeof text, "0x%08" PRIX32 " (%.9g)", u, static_cast<double>(float_of(u)));
  return text;
}

}  // namespace swath::accuracy

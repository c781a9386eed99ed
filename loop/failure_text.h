// The record a failure message is assembled in, on the stack: a 16-bit length, then up to
// Capacity characters, then a NUL. Fragments that do not fit are dropped, never wrapped.
#pragma once

#include <cstdint>

namespace swath::host {
// Internal linkage, like the lane layer: no instantiation is shared between units.
namespace {

template <int Capacity>
struct FailureText {
  uint16_t length = 0;
  // Only the characters up to the NUL are ever read. Clearing the whole array would be a block
  // clear, which GCC for AArch64 makes a call to memset: an import.
  char chars[Capacity + 1];

  FailureText() { chars[0] = '\0'; }

  // Copies the fragment character by character; what does not fit is dropped.
  void append(const char* text) {
    for (; *text != '\0' && length < Capacity; ++text) chars[length++] = *text;
    chars[length] = '\0';
  }

  // Decimal: a minus sign when negative, the digits of the magnitude without leading zeros. The
  // value is widened to 64 bits first, so the magnitude of -2147483648 is representable.
  void append(int32_t value) {
    const int64_t wide = value;
    uint64_t magnitude = static_cast<uint64_t>(wide < 0 ? -wide : wide);
    char digits[20];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (wide < 0 && length < Capacity) chars[length++] = '-';
    while (count > 0 && length < Capacity) chars[length++] = digits[--count];
    chars[length] = '\0';
  }

  const char* text() const { return chars; }
};

}  // namespace
}  // namespace swath::host

// Element access through a CheckedBuffer: the window test, then the host's safety handle, then
// the access. An index outside the window ends the kernel through the abort path.
#pragma once

#include <cstdint>

#include "host/host_function_table.h"
#include "swath/abi.h"

namespace swath::host {

// Builds the message for index i of the buffer and hands it to the abort path. Never returns.
// The descriptor is taken by value, so the caller's copy never escapes and its fields can stay
// in registers across the element loop.
[[noreturn, gnu::cold]] void ReportIndexFailure(CheckedBuffer buffer, int32_t i);

// Quick-test masks: the bits of the version word that each kind of access ignores. Bit 2 is
// ignored by both; a read ignores bit 1, a write bit 0.
inline constexpr uint32_t kReadVersionMask = 0xFFFFFFF9u;
inline constexpr uint32_t kWriteVersionMask = 0xFFFFFFFAu;

// The quick test: whether the handle's version word, less the bits the access ignores, is the
// version the handle expects. A handle with no version word never passes, so the host's check
// is the one that reports it.
[[gnu::always_inline]] inline bool version_matches(const SafetyHandle& handle, uint32_t mask) {
  return handle.versionNode != nullptr &&
         (__atomic_load_n(handle.versionNode, __ATOMIC_RELAXED) & mask) == handle.version;
}

// The indices an access may use: the buffer's window less whatever part of it lies outside
// [0, length - 1]. A host may pass a window wider than its array (or a negative length); such an
// index is refused as out of range for the length. Found once per range, so that each access
// still makes just two comparisons. An empty set is {0, -1}.
struct AccessWindow {
  int32_t low, high;
};

[[gnu::always_inline]] inline AccessWindow access_window(const CheckedBuffer& buffer) {
  const int32_t low = buffer.minIndex > 0 ? buffer.minIndex : 0;
  const int64_t last = int64_t{buffer.length} - 1;
  const int64_t high = buffer.maxIndex < last ? buffer.maxIndex : last;
  return {low, high < low ? -1 : static_cast<int32_t>(high)};
}

namespace detail {

[[gnu::always_inline]] inline void test_window(const CheckedBuffer& buffer, AccessWindow window,
                                               int32_t i) {
  if (i < window.low || i > window.high) [[unlikely]]
    ReportIndexFailure(buffer, i);
}

// The host's check runs only when the version word, less the ignored bits, is not the version
// the handle expects. The word is the host's and may change while kernels run: it is read
// afresh for every access, without ordering, and the host's check decides.
[[gnu::always_inline]] inline void test_safety(const SafetyHandle& handle, uint32_t mask,
                                               SafetyCheckFn check) {
  if (!version_matches(handle, mask)) [[unlikely]] {
    const SafetyHandle copy = handle;
    check(&copy);
  }
}

}  // namespace detail

// `window` is access_window(buffer), found once for the range.
template <class T>
[[gnu::always_inline]] inline T CheckedRead(const CheckedBuffer& buffer, AccessWindow window,
                                            int32_t i) {
  detail::test_window(buffer, window, i);
  detail::test_safety(buffer.safety, kReadVersionMask, hostFunctions.checkRead);
  return static_cast<const T*>(buffer.elements)[i];
}
template <class T>
[[gnu::always_inline]] inline T CheckedRead(const CheckedBuffer& buffer, int32_t i) {
  return CheckedRead<T>(buffer, access_window(buffer), i);
}

template <class T>
[[gnu::always_inline]] inline void CheckedWrite(const CheckedBuffer& buffer, AccessWindow window,
                                                int32_t i, T value) {
  detail::test_window(buffer, window, i);
  detail::test_safety(buffer.safety, kWriteVersionMask, hostFunctions.checkWrite);
  static_cast<T*>(buffer.elements)[i] = value;
}
template <class T>
[[gnu::always_inline]] inline void CheckedWrite(const CheckedBuffer& buffer, int32_t i, T value) {
  CheckedWrite<T>(buffer, access_window(buffer), i, value);
}

}  // namespace swath::host

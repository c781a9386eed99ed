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

namespace detail {

[[gnu::always_inline]] inline void test_window(const CheckedBuffer& buffer, int32_t i) {
  if (i < buffer.minIndex || i > buffer.maxIndex) [[unlikely]]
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

template <class T>
[[gnu::always_inline]] inline T CheckedRead(const CheckedBuffer& buffer, int32_t i) {
  detail::test_window(buffer, i);
  detail::test_safety(buffer.safety, kReadVersionMask, hostFunctions.checkRead);
  return static_cast<const T*>(buffer.elements)[i];
}

template <class T>
[[gnu::always_inline]] inline void CheckedWrite(const CheckedBuffer& buffer, int32_t i, T value) {
  detail::test_window(buffer, i);
  detail::test_safety(buffer.safety, kWriteVersionMask, hostFunctions.checkWrite);
  static_cast<T*>(buffer.elements)[i] = value;
}

}  // namespace swath::host

// Checks that a run request is well formed before anything runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "swath/engine.h"

namespace swath::internal {

// True for a request that check_length_and_options would pass without looking further (no
// schedule, every number in range): tested inline, since nearly every request is one.
inline bool plainly_well_formed(int64_t length, const RunOptions& options, int engineThreads) {
  return length >= 0 && length <= std::numeric_limits<int32_t>::max() && options.threads >= 0 &&
         options.threads <= engineThreads && options.rangeSize >= 0 && options.schedule.empty();
}

// Each returns what is wrong, or an empty string.
std::string check_length_and_options(int64_t length, const RunOptions& options, int engineThreads);

// The first array of `kernel` whose address in `job` is null, or nullptr. An empty job touches
// no element, so its arrays may be null.
inline const ArrayInfo* first_null_array(const KernelInfo& kernel, const void* job,
                                         int64_t length) {
  if (length == 0) return nullptr;
  const auto* record = static_cast<const std::byte*>(job);
  for (const ArrayInfo& array : kernel.arrays) {
    // CheckedBuffer starts with its element address, so both kinds are tested alike.
    static_assert(offsetof(CheckedBuffer, elements) == 0);
    void* address = nullptr;
    std::memcpy(&address, record + array.offset, sizeof address);
    if (!address) return &array;
  }
  return nullptr;
}
std::string null_array_message(const KernelInfo& kernel, const ArrayInfo& array);
// What is wrong with the first checked buffer of a non-empty job whose length is negative or
// whose window [minIndex, maxIndex] is not inside its array [0, length - 1], or an empty
// string. An empty window (minIndex above maxIndex) inside those bounds is allowed: the kernel
// reports the first index it meets.
std::string check_windows(const KernelInfo& kernel, const void* job, int64_t length);

}  // namespace swath::internal

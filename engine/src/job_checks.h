// Checks that a run request is well formed before anything runs.
#pragma once

#include <cstdint>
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
std::string check_arrays(const KernelInfo& kernel, const void* job, int64_t length);

}  // namespace swath::internal

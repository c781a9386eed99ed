// Checks that a run request is well formed before anything runs.
#pragma once

#include <string>

#include "swath/engine.h"

namespace swath::internal {

// Each returns what is wrong, or an empty string.
std::string check_length_and_options(int64_t length, const RunOptions& options, int engineThreads);
std::string check_arrays(const KernelInfo& kernel, const void* job, int64_t length);

}  // namespace swath::internal

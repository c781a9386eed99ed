// The check of the kernels whose exact steps compose SLEEF values: a result is right when it is
// what the kernel's steps give, for the job's parameters, when each SLEEF value is some float
// within its function's bound of the true value at the argument the steps hand it.
#pragma once

#include <cstddef>
#include <string>

#include "swath/kernel_table.h"

namespace swath::accuracy {

// Empty when y is such a result for input x of `kernel` with the parameters in `record` (the
// kernel's JobData); otherwise what is wrong.
std::string check_steps(const KernelInfo& kernel, const std::byte* record, float x, float y);

}  // namespace swath::accuracy

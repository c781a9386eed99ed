// How the stress suite judges a job: a completed one against the same library on one thread,
// bit for bit, and against the scalar library by the kernel's accuracy class; a job made to fail
// by the exact result its failure must give.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "stress_job.h"
#include "swath/engine.h"

namespace swath::stress {

using Written = std::vector<std::vector<std::byte>>;  // each written array, in table order

// Empty when every written array has the same bits, NaNs included; else the first difference.
std::string same_bits(const KernelInfo& k, const Written& expected, const Written& got);

// Empty when `got` agrees with the scalar library's `scalar` by the kernel's class: the same
// bits for exact kernels (a NaN for a NaN where its bits are open), within twice the bound and
// one step for SLEEF and ULP kernels (each is within the bound of the true value); a steps
// kernel's results are judged by its class at up to `samples` indices spread over the job, for
// the inputs at `input` and the parameters in `record`.
std::string agrees_by_class(const KernelInfo& k, const Written& scalar, const Written& got,
                            const std::byte* record, const std::byte* input, int samples);

// Empty when `result` is what the plan's failure must give, to the letter; else what differs.
std::string is_expected_failure(const JobPlan& plan, const JobResult& result);

}  // namespace swath::stress

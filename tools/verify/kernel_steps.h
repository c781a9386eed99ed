// The kernels' own ops from kernels/, instantiated in the verifier on one binary32 lane: the
// steps every path of an exact kernel must reproduce, and a probe of the op's own comparisons
// for finding the inputs where its steps change course.
#pragma once

#include <cstdint>

#include "swath/engine.h"

namespace swath::verify {

struct KernelSteps {
  // Output element i for input element i, i in [0, n), one element at a time by the op's scalar
  // form. `record` is the kernel's JobData with its arrays and parameters set.
  void (*evaluate)(const void* record, int64_t n);
  // Which way each comparison the op writes went for input x, folded into one word (0 for an
  // op that compares nothing of its own). Two inputs with different words take different steps.
  uint64_t (*branches)(const void* record, float x);
};

// The steps of a kernel of one float input and one output that this build of the verifier has
// an op for; nullptr for any other row.
const KernelSteps* kernel_steps(const KernelInfo& kernel);

}  // namespace swath::verify

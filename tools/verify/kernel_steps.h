// The kernels' own ops from kernels/, instantiated in the verifier on one binary32 lane: the
// steps every path of an exact kernel must reproduce, and a probe of whether a result rests on
// a SLEEF value, for finding the inputs where the steps change course.
#pragma once

#include <cstdint>

#include "swath/engine.h"

namespace swath::verify {

struct KernelSteps {
  // Output element i for input element i, i in [0, n), one element at a time by the op's scalar
  // form. `record` is the kernel's JobData with its arrays and parameters set.
  void (*evaluate)(const void* record, int64_t n);
  // 1 when the result for input x changes with the SLEEF values the op uses (each moved one
  // unit), 0 when the op's own steps decide it alone. Two inputs with different words take
  // different steps.
  uint64_t (*branches)(const void* record, float x);
  // The result's bits for input x when every SLEEF value the op uses is the correctly rounded
  // value of its function: a result the steps class always allows.
  uint64_t (*nearest)(const void* record, float x);
};

// The steps of a kernel of one float input and one output that this build of the verifier has
// an op for; nullptr for any other row.
const KernelSteps* kernel_steps(const KernelInfo& kernel);

}  // namespace swath::verify

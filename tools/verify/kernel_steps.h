// A kernel's reference from accuracy/ (written apart from kernels/), on the verifier's arrays:
// the steps every path of an exact kernel must reproduce, the results the steps class always
// allows, and a probe of whether a result rests on a SLEEF value, for finding the inputs where
// the steps change course. A row judged by its true function has that function as its one
// "SLEEF value".
#pragma once

#include <cstdint>

#include "accuracy/kernel_reference.h"
#include "swath/engine.h"

namespace swath::verify {

class KernelSteps {
 public:
  KernelSteps(const KernelInfo& kernel, const accuracy::KernelReference& reference)
      : kernel_(kernel), reference_(reference) {}

  // Output element i for input element i, i in [0, n), with correctly rounded SLEEF values.
  // `record` is the kernel's JobData with its arrays and parameters set.
  void evaluate(const void* record, int64_t n) const;
  // 1 when the result for input x changes with the SLEEF values (each moved one unit up), 0
  // when the steps decide it alone. Two inputs with different words take different steps.
  uint64_t branches(const void* record, float x) const;
  // The result's bits for input x when every SLEEF value is the correctly rounded value of its
  // function: a result the steps class always allows.
  uint64_t nearest(const void* record, float x) const;

 private:
  uint64_t result(const void* record, float x, accuracy::SleefValues& sleef) const;

  const KernelInfo& kernel_;
  const accuracy::KernelReference& reference_;
};

// The reference of a kernel of one plain float input array and one plain output array;
// nullptr for any other row, and for a row without a reference.
const KernelSteps* kernel_steps(const KernelInfo& kernel);

}  // namespace swath::verify

// The functions the steps-class kernels approximate, in double precision, for the distance
// the verifier prints beside their (judged) steps check. The steps, not these functions,
// define those kernels' results, so the distance is information only.
#pragma once

#include <optional>
#include <string>

#include "swath/engine.h"

namespace swath::verify {

struct TrueFunction {
  std::string formula;                        // "log(1 + x)", for the report
  double (*value)(double x, const float* p);  // p: the kernel's f32 parameters in table order
};

// The function a steps-class kernel approximates; nothing for a kernel without one here.
std::optional<TrueFunction> true_function(const KernelInfo& kernel);

}  // namespace swath::verify

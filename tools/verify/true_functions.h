// The true function of every float kernel verify judges, in double precision, for the distance
// the verifier prints beside its verdict: in ulp, absolute and relative. The SLEEF and ULP rows
// are judged against their function (accuracy/reference.h); for the steps and exact rows the
// steps define the results, and the function is what they approximate or round (for the exact
// kernels that only select or negate, the steps are the function: their distance is 0).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "swath/engine.h"

namespace swath::verify {

struct TrueFunction {
  std::string formula;                                    // "log(1 + x)", for the report
  std::function<double(double x, const float* p)> value;  // p: the f32 parameters in table order
};

// The function a kernel computes or approximates; nothing for a kernel without one here.
std::optional<TrueFunction> true_function(const KernelInfo& kernel);

}  // namespace swath::verify

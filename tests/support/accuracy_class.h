// Whether one float result of a kernel is what the kernel's accuracy class allows.
#pragma once

#include <cstddef>
#include <optional>
#include <sstream>
#include <string>

#include "accuracy/kernel_reference.h"
#include "accuracy/reference.h"
#include "accuracy/steps_check.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace swath::test {

// Empty when y is what the class of `k` allows for input x, with the parameters in `record`
// (the kernel's job record); otherwise why not. SLEEF and ULP kernels are judged against the
// true function of their reference in accuracy/, steps kernels by its steps. Exact kernels are
// judged by their cases and against their reference steps elsewhere, never here: always empty.
inline std::string outside_class(const KernelInfo& k, const std::byte* record, float x, float y) {
  const Accuracy& a = k.accuracy;
  if (a.cls == AccuracyClass::exact) return {};
  if (a.cls == AccuracyClass::steps) return check_steps(k, record, x, y);
  const KernelReference* reference = reference_for(k.name);
  if (reference == nullptr || !reference->function)
    return "no reference function for " + std::string(k.name);
  const std::optional<Fn> fn = reference->function;
  const double error = ulp_error(*fn, x, y);
  if (error <= a.boundUlp) return {};
  // The correctly rounded result is always right, also where it overflows or is NaN.
  if (same_float_bits(bits_of(y), bits_of(correctly_rounded(*fn, x)), true)) return {};
  std::ostringstream why;
  why << error << " ulp from the true " << fn_name(*fn) << " (bound " << a.boundUlp << ")";
  return why.str();
}

}  // namespace swath::test

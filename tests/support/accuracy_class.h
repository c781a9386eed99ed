// Whether one float result of a kernel is what the kernel's accuracy class allows.
#pragma once

#include <cstddef>
#include <optional>
#include <sstream>
#include <string>

#include "accuracy/reference.h"
#include "accuracy/steps_check.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace swath::test {

// Empty when y is what the class of `k` allows for input x, with the parameters in `record`
// (the kernel's job record); otherwise why not. Exact kernels are judged by their cases and by
// comparing paths, never here: always empty.
inline std::string outside_class(const KernelInfo& k, const std::byte* record, float x, float y) {
  const Accuracy& a = k.accuracy;
  if (a.cls == AccuracyClass::exact) return {};
  if (a.cls == AccuracyClass::steps) return check_steps(k, record, x, y);
  const std::optional<Fn> fn = fn_named(a.function);
  if (!fn) return "no reference for " + std::string(a.function);
  const double error = ulp_error(*fn, x, y);
  if (error <= a.boundUlp) return {};
  // The correctly rounded result is always right, also where it overflows or is NaN.
  if (same_float_bits(bits_of(y), bits_of(correctly_rounded(*fn, x)), true)) return {};
  std::ostringstream why;
  why << error << " ulp from the true " << a.function << " (bound " << a.boundUlp << ")";
  return why.str();
}

}  // namespace swath::test

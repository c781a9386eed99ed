// Which bare loops a kernel is measured against beside the copy moving its bytes: the SLEEF
// function its accuracy column names, where it names one (so a new kernel on a SLEEF function is
// paired with it with nothing written here), and the loop of its own steps, for the kernels
// that have one.
#pragma once

#include <optional>
#include <string_view>

#include "reference_loops.h"
#include "step_loops.h"
#include "swath/kernel_table.h"

namespace swath::yardsticks {

struct KernelYardsticks {
  std::string_view kernel;
  std::optional<SleefLoop> sleef;  // the dominant SLEEF function
  std::optional<StepLoop> steps;   // a bare loop of the kernel's own steps
};

// The SLEEF function a kernel's accuracy column names (the first of a steps row's, at the first
// bound the SLEEF list gives it), as its bare loop: the function that dominates its cost. A row
// of our own function (ULP class) is measured against SLEEF's form of it at the same bound, where
// the list has one.
inline std::optional<SleefLoop> sleef_loop_of(const KernelInfo& k) {
  if (k.accuracy.cls == AccuracyClass::exact) return {};
  const std::string_view names = k.accuracy.function;
  const std::string_view first = names.substr(0, names.find(' '));
  const bool tight = k.accuracy.cls != AccuracyClass::steps && k.accuracy.boundUlp <= 1.0;
  std::optional<SleefLoop> found;
#define SWATH_SLEEF_BOUND(fn, bound, form)                                                      \
  if (!found && first == #fn &&                                                                 \
      (k.accuracy.cls == AccuracyClass::steps || tight == (std::string_view(#bound) == "u10"))) \
    found = SleefLoop::fn##_##bound;
#define SWATH_SLEEF_FUNCTION(fn, bound, form, reference) SWATH_SLEEF_BOUND(fn, bound, form)
#include "lists/math_functions.def"
#undef SWATH_SLEEF_FUNCTION
#undef SWATH_SLEEF_BOUND
  return found;
}

// A kernel's yardsticks beside its copy: the SLEEF loop its row names, and the loop of its own
// steps where tools/yardsticks/step_loops.h has one.
inline KernelYardsticks yardsticks_of(const KernelInfo& k) {
  KernelYardsticks y{k.name, sleef_loop_of(k), {}};
  for (StepLoop loop : kStepLoops)
    if (step_loop_kernel(loop) == k.name) y.steps = loop;
  return y;
}

// "Sleef_exp_u10", the name of a bare SLEEF loop.
const char* sleef_loop_name(SleefLoop fn);

}  // namespace swath::yardsticks

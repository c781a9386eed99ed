// Which bare loops a kernel is measured against beside the copy moving its bytes: the SLEEF
// function that dominates its cost, where it has one, and the loop of its own steps, for the
// kernels that have one.
#pragma once

#include <optional>
#include <string_view>

#include "reference_loops.h"
#include "step_loops.h"

namespace swath::yardsticks {

struct KernelYardsticks {
  std::string_view kernel;
  std::optional<SleefLoop> sleef;  // the dominant SLEEF function
  std::optional<StepLoop> steps;   // a bare loop of the kernel's own steps
};

// The kernels with a yardstick of their own; every other kernel has only its copy.
inline constexpr KernelYardsticks kKernelYardsticks[] = {
    {"ExpKernel", SleefLoop::exp_u10, {}},
    {"LogKernel", SleefLoop::log_u35, {}},
    {"Log2Kernel", SleefLoop::log2_u35, {}},
    {"Log10Kernel", SleefLoop::log10_u10, {}},
    {"Log1pKernel", SleefLoop::log_u35, {}},
    {"Expm1Kernel", SleefLoop::exp_u10, {}},
    {"SinKernel", SleefLoop::sin_u35, {}},
    {"CosKernel", SleefLoop::cos_u35, {}},
    {"TanKernel", SleefLoop::tan_u35, {}},
    {"AsinKernel", SleefLoop::asin_u35, {}},
    {"AcosKernel", SleefLoop::acos_u35, {}},
    {"AtanKernel", SleefLoop::atan_u35, {}},
    {"GeluKernel", SleefLoop::exp_u10, StepLoop::gelu},
    {"ErfKernel", SleefLoop::exp_u10, StepLoop::erf},
    {"SoftplusKernel", SleefLoop::exp_u10, StepLoop::softplus},
    {"EluKernel", SleefLoop::exp_u10, StepLoop::elu},
    {"CeluKernel", SleefLoop::exp_u10, {}},
    {"SeluKernel", SleefLoop::exp_u10, {}},
    {"QuantizeToUInt8Kernel", {}, StepLoop::quantize},
    {"RangeKernel", {}, StepLoop::range},
    {"RangeIntKernel", {}, StepLoop::range_int},
};

inline KernelYardsticks yardsticks_of(std::string_view kernel) {
  for (const KernelYardsticks& y : kKernelYardsticks) {
    if (y.kernel == kernel) return y;
  }
  return {kernel, {}, {}};
}

// "Sleef_exp_u10", the name of a bare SLEEF loop.
const char* sleef_loop_name(SleefLoop fn);

}  // namespace swath::yardsticks

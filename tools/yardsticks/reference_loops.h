// Reference loops the kernels are measured against, in the widest vector width the CPU has.
#pragma once

#include <cstdint>

#include "swath/abi.h"

namespace swath::yardsticks {

// "avx512f", "avx2" or "sse2": the width the reference loops below run at.
const char* reference_width();

// One loop over elements [begin, end) of a job record.
using JobRangeFn = void (*)(const void* job, int64_t begin, int64_t end);

// KernelEntry-shaped loops: claim ranges through the engine's host functions, report each one,
// and process it. Run them with Engine::run_entry. These take a UnaryF32Job record.
KernelEntry copy_entry();  // out[i] = in[i], explicit vector loads and stores
KernelEntry sqrt_entry();  // out[i] = sqrt(in[i]), the widest sqrt instruction

// out[i] = f(in[i]) for one SLEEF function, in the form the library's widest path calls (the
// 16-lane, 8-lane or scalar form by the width above): the bare loops the SLEEF-based kernels
// are measured against. One for each line of the SLEEF list, named <fn>_<bound>.
enum class SleefLoop {
#define SWATH_SLEEF_BOUND(fn, bound, form) fn##_##bound,
#define SWATH_SLEEF_FUNCTION(fn, bound, form, reference) SWATH_SLEEF_BOUND(fn, bound, form)
#include "lists/math_functions.def"
#undef SWATH_SLEEF_FUNCTION
#undef SWATH_SLEEF_BOUND
};
KernelEntry sleef_entry(SleefLoop fn);

// The same loops without the engine: one call over n elements.
void copy_loop(const float* in, float* out, int64_t n);
void sqrt_loop(const float* in, float* out, int64_t n);

}  // namespace swath::yardsticks

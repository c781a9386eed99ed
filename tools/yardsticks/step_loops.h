// Bare 16-lane loops of some kernels' own steps, written with AVX-512 intrinsics and SLEEF's
// 16-lane calls in step_loops_avx512.cpp: the practical limit of those steps, beside which the
// kernels are measured. Each reads the kernel's own job record.
#pragma once

#include <cstdint>

#include "reference_loops.h"

namespace swath::yardsticks {

enum class StepLoop { gelu, erf, softplus, elu, quantize, range, range_int };
inline constexpr StepLoop kStepLoops[] = {
    StepLoop::gelu,     StepLoop::erf,   StepLoop::softplus, StepLoop::elu,
    StepLoop::quantize, StepLoop::range, StepLoop::range_int};

// The kernel whose steps the loop runs, and the loop's name ("GeluSteps").
const char* step_loop_kernel(StepLoop fn);
const char* step_loop_name(StepLoop fn);

// The loop through the engine, over a record of the kernel's job type; null without AVX-512.
KernelEntry step_entry(StepLoop fn);

JobRangeFn step_range_avx512(StepLoop fn);

}  // namespace swath::yardsticks

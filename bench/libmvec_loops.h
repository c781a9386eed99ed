// glibc's libmvec hyperbolic and trigonometric functions (GLIBC_2.35) as KernelEntry-shaped loops
// over a UnaryF32Job: the optional peer the hyperbolic kernels are paired with, built where CMake
// finds libmvec. The 16-lane forms where the CPU has AVX-512, the 8-lane ones where it has AVX2.
#pragma once

#include <cstdint>

#include "swath/abi.h"

namespace swath::bench {

enum class MvecLoop { sinh, cosh, asinh, acosh, atanh, sin, cos, tan };
inline constexpr MvecLoop kMvecLoops[] = {MvecLoop::sinh,  MvecLoop::cosh,  MvecLoop::asinh,
                                          MvecLoop::acosh, MvecLoop::atanh, MvecLoop::sin,
                                          MvecLoop::cos,   MvecLoop::tan};

// The entry, or nullptr on a CPU without AVX2.
KernelEntry libmvec_entry(MvecLoop fn);
const char* libmvec_kernel(MvecLoop fn);  // "SinhKernel", ...

// One function over n elements; each defined in a unit compiled for its instruction set.
using MvecRangeFn = void (*)(const float* in, float* out, int64_t n);
MvecRangeFn libmvec_range_avx512(MvecLoop fn);  // _ZGVeN16v_sinhf, ...
MvecRangeFn libmvec_range_avx2(MvecLoop fn);    // _ZGVdN8v_sinhf, ...

}  // namespace swath::bench

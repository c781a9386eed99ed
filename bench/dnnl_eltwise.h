// oneDNN's eltwise forward primitive for the operations some kernels compute: the optional
// comparison of swath-bench-kernels, built only where CMake finds oneDNN (Debian's libdnnl-dev).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace swath::bench {

enum class DnnlOp { exp, log, gelu_erf, soft_relu, elu, hardswish };

// Times one primitive execution over `length` floats per iteration, on `threads` OpenMP
// threads. Elu's alpha is 1, the kernel's usual value.
void time_dnnl(benchmark::State& state, DnnlOp op, const float* in, float* out, int64_t length,
               int threads);

}  // namespace swath::bench

// What the benchmarks share: input and output buffers, paged in once per process, and the
// float kernels they run with the records those kernels take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "swath/engine.h"

namespace swath::bench {

// The library measured: SWATH_BENCH_LIBRARY, or the build's libswath.so.
std::string library_path();

// The library and one engine on it, made once per process. The engine has SWATH_BENCH_THREADS
// threads, or the machine's hardware threads.
struct Harness {
  std::unique_ptr<Library> library;
  std::unique_ptr<Engine> engine;
  std::string error;  // why there is no engine
};
Harness& harness();

// The kinds of ordinary float input: the kernel table's domains (yardsticks::ordinary_input).
using Inputs = Domain;

// Elements of `type`, one buffer per length, type and kind, filled on first use: ordinary
// floats of the kind's domain; other types random bits.
const std::byte* input(int64_t length, ElemType type, Inputs kind);
const float* input(int64_t length, Inputs kind);
// Output buffers, one per length and slot, large enough for any element type.
std::byte* output_bytes(int64_t length, int slot = 0);
float* output(int64_t length);

// Sqrt, Rsqrt and Acosh are measured on positive inputs, Atanh on [-1, 1), everything else on
// mixed ones: each kernel mostly inside its domain.
Inputs inputs_for(const KernelInfo& info);

// The float arithmetic kernels, with which the engine's own costs are measured.
const std::vector<std::string_view>& arithmetic_kernels();

// A job record for `info` over the benchmark buffers of `length` elements, its parameters at
// the kernel table's usual values: the first input from input(), every other array from its own
// output slot, checked buffers over the whole array with a handle that passes every quick test.
// Returns what does not fit, or an empty string.
std::string fill_record(const KernelInfo& info, int64_t length, std::byte (&record)[256]);

}  // namespace swath::bench

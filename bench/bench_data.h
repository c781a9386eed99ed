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

enum class Inputs { mixed, positive };

// Finite floats, mixed-sign in [-8, 8) or positive in [2^-10, 1024 + 2^-10); one buffer per
// length and kind, filled on first use.
const float* input(int64_t length, Inputs kind);
// One output buffer per length.
float* output(int64_t length);

struct Param {
  std::string_view name;
  float value;
};

struct KernelCase {
  std::string_view name;
  Inputs inputs;
  std::vector<Param> params;
};

// The float arithmetic kernels, with inputs and parameters that keep them on their main path.
const std::vector<KernelCase>& kernel_cases();
const KernelCase& kernel_case(std::string_view name);

// A job record for `c` over `in` and `out`. Returns what is missing (the kernel's arrays or
// parameters do not fit the case), or an empty string.
std::string fill_record(const KernelCase& c, const KernelInfo& info, const float* in, float* out,
                        std::byte (&record)[256]);

}  // namespace swath::bench

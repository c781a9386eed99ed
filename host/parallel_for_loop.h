// The range loop every kernel runs: claim a range, report it, apply the op to each index in
// ascending order, until the host has no range left.
#pragma once

#include <cstdint>

#include "host/host_function_table.h"

namespace swath {
namespace {

// True when the output starts after the input by less than `block` elements: a blocked pass
// would then read inputs that ascending one-at-a-time evaluation has already overwritten. An
// output at or before the input is safe, because each block is read before it is written.
template <class In, class Out>
inline bool output_runs_ahead(const In* in, const Out* out, int64_t block) {
  if constexpr (sizeof(In) != sizeof(Out)) {
    return false;  // arrays of different element sizes must not overlap at all
  } else {
    const intptr_t gap = reinterpret_cast<intptr_t>(out) - reinterpret_cast<intptr_t>(in);
    return gap > 0 && gap < block * static_cast<intptr_t>(sizeof(Out));
  }
}

// Applies Op to indices [begin, end) of a one-input, one-output job: whole unrolled blocks,
// then single vectors, then one element at a time.
template <class Isa, class Op>
inline void run_range(const typename Op::Job& job, int32_t begin, int32_t end) {
  using In = typename Op::In;
  using Out = typename Op::Out;
  const In* in = reinterpret_cast<const In*>(job.input) + begin;
  Out* out = reinterpret_cast<Out*>(job.output) + begin;
  const int64_t n = int64_t{end} - begin;
  int64_t i = 0;
  if constexpr (Isa::kLanes > 1) {
    using V = typename Isa::template Vec<In>;
    constexpr int64_t kLanes = Isa::kLanes;
    constexpr int64_t kBlock = kLanes * Isa::kUnroll;
    if (!output_runs_ahead(in, out, kBlock)) {
      for (; i + kBlock <= n; i += kBlock) {
        // All loads of a block come before its stores (see output_runs_ahead).
        V x[Isa::kUnroll];
#pragma GCC unroll 16
        for (int u = 0; u < Isa::kUnroll; ++u) x[u] = V::load(in + i + u * kLanes);
#pragma GCC unroll 16
        for (int u = 0; u < Isa::kUnroll; ++u) Op::apply(job, x[u]).store(out + i + u * kLanes);
      }
      for (; i + kLanes <= n; i += kLanes) Op::apply(job, V::load(in + i)).store(out + i);
    }
  }
  for (; i < n; ++i) out[i] = Op::apply(job, in[i]);
}

template <class Isa, class Op>
inline void parallel_for_loop(void* job, void* patchData, void* ranges, int32_t jobIndex) {
  using Job = typename Op::Job;
  const host::HostFunctionTable& host = host::hostFunctions;
  int32_t begin = 0;
  int32_t end = 0;
  while ((host.claimRange(ranges, jobIndex, &begin, &end) & 0xff) != 0) {
    // The count is end - begin in 32-bit two's complement; a reversed range reports it negative.
    const auto count =
        static_cast<int32_t>(static_cast<uint32_t>(end) - static_cast<uint32_t>(begin));
    host.patchRangeWindows(patchData, job, begin, count);
    if (begin < end) {
      // A local copy, read after the patch call, that no output store can alias: the compiler
      // keeps the parameters in registers for the whole range.
      const Job local = *static_cast<const Job*>(job);
      run_range<Isa, Op>(local, begin, end);
    }
  }
}

}  // namespace
}  // namespace swath

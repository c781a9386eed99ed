// The libmvec loops as entries: claim ranges through the engine's host functions, report each
// one, run the widest form the CPU has over it.
#include <utility>

#include "libmvec_loops.h"
#include "swath/engine.h"

namespace swath::bench {
namespace {

// Turns a libmvec loop into a kernel entry that jobs can run. libmvec_entry picks the widest range
// function the CPU supports; entry_of stores it in a slot for that loop and returns the matching
// claiming_entry, which claims ranges, reports them and calls the stored function. The slot is
// filled before the entry is handed out, so a running entry finds it set.
struct HostCalls {
  ClaimRangeFn claim;
  PatchRangeWindowsFn patch;
};

const HostCalls& host_calls() {
  static const HostCalls calls{
      reinterpret_cast<ClaimRangeFn>(host_function(SWATH_HOST_CLAIM_RANGE)),
      reinterpret_cast<PatchRangeWindowsFn>(host_function(SWATH_HOST_PATCH_RANGE_WINDOWS))};
  return calls;
}

// One slot per loop, because the entry's fixed signature has no room for a function pointer.
template <MvecLoop kFn>
MvecRangeFn g_range = nullptr;

template <MvecLoop kFn>
void claiming_entry(void* job, uint64_t /*ignored*/, void* patchData, void* ranges,
                    int32_t jobIndex) {
  const HostCalls& host = host_calls();
  const UnaryF32Job local = *static_cast<const UnaryF32Job*>(job);
  int32_t begin = 0;
  int32_t end = 0;
  // Only the low byte of the result decides; the upper bits are ignored.
  while ((host.claim(ranges, jobIndex, &begin, &end) & 0xff) != 0) {
    // Takes a start and a count: 64 to 128 is reported as 64, 64. Subtracting unsigned avoids
    // signed overflow.
    host.patch(patchData, job, begin,
               static_cast<int32_t>(static_cast<uint32_t>(end) - static_cast<uint32_t>(begin)));
    if (begin < end) g_range<kFn>(local.input + begin, local.output + begin, end - begin);
  }
}

template <std::size_t... k>
KernelEntry entry_of(MvecLoop fn, MvecRangeFn range, std::index_sequence<k...>) {
  // Stays null if fn matches no listed loop.
  KernelEntry entry = nullptr;
  ((fn == kMvecLoops[k] ? (g_range<kMvecLoops[k]> = range, entry = claiming_entry<kMvecLoops[k]>)
                        : entry),
   ...);
  return entry;
}

}  // namespace

KernelEntry libmvec_entry(MvecLoop fn) {
  __builtin_cpu_init();  // also checks that the OS saves the wide registers
  const MvecRangeFn range = __builtin_cpu_supports("avx512f") ? libmvec_range_avx512(fn)
                            : __builtin_cpu_supports("avx2")  ? libmvec_range_avx2(fn)
                                                              : nullptr;
  if (!range) return nullptr;
  // Looks up the host functions now, so that the first job does not.
  host_calls();
  return entry_of(fn, range, std::make_index_sequence<std::size(kMvecLoops)>{});
}

const char* libmvec_kernel(MvecLoop fn) {
  switch (fn) {
    case MvecLoop::sinh:
      return "SinhKernel";
    case MvecLoop::cosh:
      return "CoshKernel";
    case MvecLoop::asinh:
      return "AsinhKernel";
    case MvecLoop::acosh:
      return "AcoshKernel";
    case MvecLoop::atanh:
      return "AtanhKernel";
    case MvecLoop::sin:
      return "SinKernel";
    case MvecLoop::cos:
      return "CosKernel";
    case MvecLoop::tan:
      return "TanKernel";
  }
  return "";
}

}  // namespace swath::bench

// Other libraries' vector functions as KernelEntry-shaped loops over a UnaryF32Job, so that the
// kernels can be paired with them through the engine (`swath bench`, and Peer/<peer>/<kernel>/...
// in bench/): each optional peer unit (eigen_peers.cpp, libmvec_peers.cpp, and bench/'s
// xnnpack_peers.cpp) contributes rows of one table type. A row names the kernel it computes the
// same function as, and the peer's largest error measured over every 257th finite binary32
// input (against the double-precision function; for the activations, against the activation
// of the true exponential, so that cancellation near zero shows as huge ulp counts, as it does
// for the kernels' own steps), since several peers are looser than the kernels.
// Another function is one more row.
#pragma once

#include <cstdint>
#include <span>

#include "swath/abi.h"
#include "swath/engine.h"

namespace swath::yardsticks {

// One peer function over n contiguous elements.
using PeerRangeFn = void (*)(const float* in, float* out, int64_t n);

struct PeerRow {
  const char* peer;    // "Eigen", "libmvec", "XNNPACK"
  const char* kernel;  // "ExpKernel": the kernel computing the same function
  KernelEntry entry;   // nullptr where the CPU lacks the instruction set the peer was built for
  const char* error;   // "1.3 ulp": the peer's own largest error, measured; it starts with the
                       // number of ulp, "inf" where the peer is not bounded (early overflow)
};

// Claims ranges through the engine's host functions, reports each one, and runs kFn over it.
template <PeerRangeFn kFn>
void peer_entry(void* job, uint64_t /*ignored*/, void* patchData, void* ranges, int32_t jobIndex) {
  static const auto claim = reinterpret_cast<ClaimRangeFn>(host_function(SWATH_HOST_CLAIM_RANGE));
  static const auto patch =
      reinterpret_cast<PatchRangeWindowsFn>(host_function(SWATH_HOST_PATCH_RANGE_WINDOWS));
  const UnaryF32Job local = *static_cast<const UnaryF32Job*>(job);
  int32_t begin = 0;
  int32_t end = 0;
  while ((claim(ranges, jobIndex, &begin, &end) & 0xff) != 0) {
    patch(patchData, job, begin,
          static_cast<int32_t>(static_cast<uint32_t>(end) - static_cast<uint32_t>(begin)));
    if (begin < end) kFn(local.input + begin, local.output + begin, end - begin);
  }
}

// The rows of every peer built into the yardsticks (Eigen's and libmvec's, each where CMake
// found it; none otherwise), in that order.
std::span<const PeerRow> built_peers();

// Each optional peer's rows, defined only where the peer is built.
std::span<const PeerRow> eigen_peers();
std::span<const PeerRow> libmvec_peers();

}  // namespace swath::yardsticks

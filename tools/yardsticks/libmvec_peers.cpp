// The libmvec rows of the peer table: each function's widest form the CPU has, behind an entry.
#include <array>
#include <utility>

#include "libmvec_loops.h"

namespace swath::yardsticks {
namespace {

#define SWATH_NAME(fn, kernel, error) #kernel,
constexpr const char* kKernels[] = {SWATH_LIBMVEC_FUNCTIONS(SWATH_NAME)};
#undef SWATH_NAME
#define SWATH_ERROR(fn, kernel, error) error,
constexpr const char* kErrors[] = {SWATH_LIBMVEC_FUNCTIONS(SWATH_ERROR)};
#undef SWATH_ERROR
constexpr std::size_t kCount = std::size(kKernels);

// The widest form of function k, or nullptr on a CPU without AVX2.
PeerRangeFn widest(std::size_t k) {
  __builtin_cpu_init();  // also checks that the OS saves the wide registers
  return __builtin_cpu_supports("avx512f") ? kLibmvecAvx512[k]
         : __builtin_cpu_supports("avx2")  ? kLibmvecAvx2[k]
                                           : nullptr;
}

template <std::size_t K>
void range_of(const float* in, float* out, int64_t n) {
  static const PeerRangeFn range = widest(K);
  range(in, out, n);
}

template <std::size_t... K>
std::array<PeerRow, kCount> rows_of(std::index_sequence<K...>) {
  return {PeerRow{"libmvec", kKernels[K], widest(K) ? peer_entry<range_of<K>> : nullptr,
                  kErrors[K]}...};
}

}  // namespace

std::span<const PeerRow> libmvec_peers() {
  static const std::array<PeerRow, kCount> rows = rows_of(std::make_index_sequence<kCount>{});
  return rows;
}

}  // namespace swath::yardsticks

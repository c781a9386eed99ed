// The 8-lane libmvec loops. Compiled with AVX2 enabled; called only where the CPU has it. No
// glibc header declares the vector forms by their vector-ABI names, so they are declared here.
#include <immintrin.h>

#include "lane_loop.h"
#include "lanes_avx2.h"
#include "libmvec_loops.h"

extern "C" {
#define SWATH_DECLARE(fn, kernel, error) __m256 _ZGVdN8v_##fn##f(__m256);
SWATH_LIBMVEC_FUNCTIONS(SWATH_DECLARE)
#undef SWATH_DECLARE
}

namespace swath::yardsticks {
namespace {

template <__m256 (*kFn)(__m256)>
void range(const float* in, float* out, int64_t n) {
  map_lanes<Avx2>(in, out, n, kFn);
}

}  // namespace

#define SWATH_RANGE(fn, kernel, error) range<_ZGVdN8v_##fn##f>,
const PeerRangeFn kLibmvecAvx2[] = {SWATH_LIBMVEC_FUNCTIONS(SWATH_RANGE)};
#undef SWATH_RANGE

}  // namespace swath::yardsticks

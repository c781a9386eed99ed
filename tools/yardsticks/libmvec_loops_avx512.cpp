// The 16-lane libmvec loops. Compiled with AVX-512 enabled; called only where the CPU has it. No
// glibc header declares the vector forms by their vector-ABI names, so they are declared here.
#include <immintrin.h>

#include "lane_loop.h"
#include "lanes_avx512.h"
#include "libmvec_loops.h"

extern "C" {
#define SWATH_DECLARE(fn, kernel, error) __m512 _ZGVeN16v_##fn##f(__m512);
SWATH_LIBMVEC_FUNCTIONS(SWATH_DECLARE)
#undef SWATH_DECLARE
}

namespace swath::yardsticks {
namespace {

template <__m512 (*kFn)(__m512)>
void range(const float* in, float* out, int64_t n) {
  map_lanes<Avx512>(in, out, n, kFn);
}

}  // namespace

#define SWATH_RANGE(fn, kernel, error) range<_ZGVeN16v_##fn##f>,
const PeerRangeFn kLibmvecAvx512[] = {SWATH_LIBMVEC_FUNCTIONS(SWATH_RANGE)};
#undef SWATH_RANGE

}  // namespace swath::yardsticks

// The 8-lane libmvec loops. Compiled with AVX2 enabled; called only where the CPU has it. No
// glibc header declares the vector forms by their vector-ABI names, so they are declared here.
#include <immintrin.h>

#include "libmvec_loops.h"

extern "C" {
#define SWATH_DECLARE(fn, kernel, error) __m256 _ZGVdN8v_##fn##f(__m256);
SWATH_LIBMVEC_FUNCTIONS(SWATH_DECLARE)
#undef SWATH_DECLARE
}

namespace swath::bench {
namespace {

// Whole vectors, then a masked tail.
template <__m256 (*kFn)(__m256)>
void range(const float* in, float* out, int64_t n) {
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) _mm256_storeu_ps(out + i, kFn(_mm256_loadu_ps(in + i)));
  if (i < n) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i m = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(n - i)), lane);
    _mm256_maskstore_ps(out + i, m, kFn(_mm256_maskload_ps(in + i, m)));
  }
}

}  // namespace

#define SWATH_RANGE(fn, kernel, error) range<_ZGVdN8v_##fn##f>,
const PeerRangeFn kLibmvecAvx2[] = {SWATH_LIBMVEC_FUNCTIONS(SWATH_RANGE)};
#undef SWATH_RANGE

}  // namespace swath::bench

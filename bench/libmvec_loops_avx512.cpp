// The 16-lane libmvec loops. Compiled with AVX-512 enabled; called only where the CPU has it. No
// glibc header declares the vector forms by their vector-ABI names, so they are declared here.
#include <immintrin.h>

#include "libmvec_loops.h"

extern "C" {
#define SWATH_DECLARE(fn, kernel, error) __m512 _ZGVeN16v_##fn##f(__m512);
SWATH_LIBMVEC_FUNCTIONS(SWATH_DECLARE)
#undef SWATH_DECLARE
}

namespace swath::bench {
namespace {

// Whole vectors, then a masked tail.
template <__m512 (*kFn)(__m512)>
void range(const float* in, float* out, int64_t n) {
  int64_t i = 0;
  for (; i + 16 <= n; i += 16) _mm512_storeu_ps(out + i, kFn(_mm512_loadu_ps(in + i)));
  if (i < n) {
    const __mmask16 m = static_cast<__mmask16>((1u << (n - i)) - 1);
    _mm512_mask_storeu_ps(out + i, m, kFn(_mm512_maskz_loadu_ps(m, in + i)));
  }
}

}  // namespace

#define SWATH_RANGE(fn, kernel, error) range<_ZGVeN16v_##fn##f>,
const PeerRangeFn kLibmvecAvx512[] = {SWATH_LIBMVEC_FUNCTIONS(SWATH_RANGE)};
#undef SWATH_RANGE

}  // namespace swath::bench

// The 8-lane libmvec loops. Compiled with AVX2 enabled; called only where the CPU has it. No
// glibc header declares the vector forms by their vector-ABI names, so they are declared here.
#include <immintrin.h>

#include "libmvec_loops.h"

extern "C" {
__m256 _ZGVdN8v_sinhf(__m256);
__m256 _ZGVdN8v_coshf(__m256);
__m256 _ZGVdN8v_asinhf(__m256);
__m256 _ZGVdN8v_acoshf(__m256);
__m256 _ZGVdN8v_atanhf(__m256);
__m256 _ZGVdN8v_sinf(__m256);
__m256 _ZGVdN8v_cosf(__m256);
__m256 _ZGVdN8v_tanf(__m256);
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

MvecRangeFn libmvec_range_avx2(MvecLoop fn) {
  switch (fn) {
    case MvecLoop::sinh:
      return range<_ZGVdN8v_sinhf>;
    case MvecLoop::cosh:
      return range<_ZGVdN8v_coshf>;
    case MvecLoop::asinh:
      return range<_ZGVdN8v_asinhf>;
    case MvecLoop::acosh:
      return range<_ZGVdN8v_acoshf>;
    case MvecLoop::atanh:
      return range<_ZGVdN8v_atanhf>;
    case MvecLoop::sin:
      return range<_ZGVdN8v_sinf>;
    case MvecLoop::cos:
      return range<_ZGVdN8v_cosf>;
    case MvecLoop::tan:
      return range<_ZGVdN8v_tanf>;
  }
  return nullptr;
}

}  // namespace swath::bench

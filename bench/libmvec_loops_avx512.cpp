// The 16-lane libmvec loops. Compiled with AVX-512 enabled; called only where the CPU has it. No
// glibc header declares the vector forms by their vector-ABI names, so they are declared here.
#include <immintrin.h>

#include "libmvec_loops.h"

extern "C" {
__m512 _ZGVeN16v_sinhf(__m512);
__m512 _ZGVeN16v_coshf(__m512);
__m512 _ZGVeN16v_asinhf(__m512);
__m512 _ZGVeN16v_acoshf(__m512);
__m512 _ZGVeN16v_atanhf(__m512);
__m512 _ZGVeN16v_sinf(__m512);
__m512 _ZGVeN16v_cosf(__m512);
__m512 _ZGVeN16v_tanf(__m512);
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

MvecRangeFn libmvec_range_avx512(MvecLoop fn) {
  switch (fn) {
    case MvecLoop::sinh:
      return range<_ZGVeN16v_sinhf>;
    case MvecLoop::cosh:
      return range<_ZGVeN16v_coshf>;
    case MvecLoop::asinh:
      return range<_ZGVeN16v_asinhf>;
    case MvecLoop::acosh:
      return range<_ZGVeN16v_acoshf>;
    case MvecLoop::atanh:
      return range<_ZGVeN16v_atanhf>;
    case MvecLoop::sin:
      return range<_ZGVeN16v_sinf>;
    case MvecLoop::cos:
      return range<_ZGVeN16v_cosf>;
    case MvecLoop::tan:
      return range<_ZGVeN16v_tanf>;
  }
  return nullptr;
}

}  // namespace swath::bench

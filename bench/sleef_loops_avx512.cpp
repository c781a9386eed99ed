// The 16-lane bare SLEEF loops. Compiled with AVX-512 enabled; called only where the CPU has it.
#include <immintrin.h>
#include <sleef.h>

#include "lists/sleef_names.h"
#include "sleef_loops.h"

namespace swath::bench {
namespace {

// Four vectors per step, then single vectors, then a masked tail, like the copy loop.
template <auto kFn>
void range(const float* in, float* out, int64_t n) {
  int64_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512 a = _mm512_loadu_ps(in + i), b = _mm512_loadu_ps(in + i + 16);
    const __m512 c = _mm512_loadu_ps(in + i + 32), d = _mm512_loadu_ps(in + i + 48);
    _mm512_storeu_ps(out + i, kFn(a));
    _mm512_storeu_ps(out + i + 16, kFn(b));
    _mm512_storeu_ps(out + i + 32, kFn(c));
    _mm512_storeu_ps(out + i + 48, kFn(d));
  }
  for (; i + 16 <= n; i += 16) _mm512_storeu_ps(out + i, kFn(_mm512_loadu_ps(in + i)));
  if (i < n) {
    const __mmask16 m = static_cast<__mmask16>((1u << (n - i)) - 1);
    _mm512_mask_storeu_ps(out + i, m, kFn(_mm512_maskz_loadu_ps(m, in + i)));
  }
}

}  // namespace

RangeFn sleef_range_avx512(SleefLoop fn) {
  switch (fn) {
#define SWATH_SLEEF_BOUND(fn, bound, form) \
  case SleefLoop::fn##_##bound:            \
    return range<SWATH_SLEEF_X16_NAME(fn, bound, form)>;
#define SWATH_SLEEF_FUNCTION(fn, bound, form, reference) SWATH_SLEEF_BOUND(fn, bound, form)
#include "lists/sleef_functions.def"
#undef SWATH_SLEEF_FUNCTION
#undef SWATH_SLEEF_BOUND
  }
  return nullptr;
}

}  // namespace swath::bench

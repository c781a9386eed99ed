// The 8-lane bare SLEEF loops. Compiled with AVX2 and FMA enabled; called only where the CPU
// has them.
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
  for (; i + 32 <= n; i += 32) {
    const __m256 a = _mm256_loadu_ps(in + i), b = _mm256_loadu_ps(in + i + 8);
    const __m256 c = _mm256_loadu_ps(in + i + 16), d = _mm256_loadu_ps(in + i + 24);
    _mm256_storeu_ps(out + i, kFn(a));
    _mm256_storeu_ps(out + i + 8, kFn(b));
    _mm256_storeu_ps(out + i + 16, kFn(c));
    _mm256_storeu_ps(out + i + 24, kFn(d));
  }
  for (; i + 8 <= n; i += 8) _mm256_storeu_ps(out + i, kFn(_mm256_loadu_ps(in + i)));
  if (i < n) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i m = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(n - i)), lane);
    _mm256_maskstore_ps(out + i, m, kFn(_mm256_maskload_ps(in + i, m)));
  }
}

}  // namespace

RangeFn sleef_range_avx2(SleefLoop fn) {
  switch (fn) {
#define SWATH_SLEEF_BOUND(fn, bound, form) \
  case SleefLoop::fn##_##bound:            \
    return range<SWATH_SLEEF_X8_NAME(fn, bound, form)>;
#define SWATH_SLEEF_FUNCTION(fn, bound, form, reference) SWATH_SLEEF_BOUND(fn, bound, form)
#include "lists/sleef_functions.def"
#undef SWATH_SLEEF_FUNCTION
#undef SWATH_SLEEF_BOUND
  }
  return nullptr;
}

}  // namespace swath::bench

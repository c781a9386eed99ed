// The 8-lane reference loops. Compiled with AVX2 and FMA enabled; called only where the CPU
// has them.
#include <immintrin.h>
#include <sleef.h>

#include "lane_loop.h"
#include "lanes_avx2.h"
#include "lists/sleef_names.h"
#include "sleef_loops.h"

namespace swath::yardsticks {
namespace {

template <auto kFn>
void range(const float* in, float* out, int64_t n) {
  map_lanes<Avx2>(in, out, n, kFn);
}

__m256 same(__m256 x) { return x; }
__m256 root(__m256 x) { return _mm256_sqrt_ps(x); }

}  // namespace

RangeFn plain_range_avx2(Plain fn) { return fn == Plain::copy ? range<same> : range<root>; }

RangeFn sleef_range_avx2(SleefLoop fn) {
  switch (fn) {
#define SWATH_SLEEF_BOUND(fn, bound, form) \
  case SleefLoop::fn##_##bound:            \
    return range<SWATH_SLEEF_X8_NAME(fn, bound, form)>;
#define SWATH_SLEEF_FUNCTION(fn, bound, form, reference) SWATH_SLEEF_BOUND(fn, bound, form)
#include "lists/math_functions.def"
#undef SWATH_SLEEF_FUNCTION
#undef SWATH_SLEEF_BOUND
  }
  return nullptr;
}

}  // namespace swath::yardsticks

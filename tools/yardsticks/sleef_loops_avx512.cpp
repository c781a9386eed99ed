// The 16-lane reference loops. Compiled with AVX-512 enabled; called only where the CPU has it.
#include <immintrin.h>
#include <sleef.h>

#include "lane_loop.h"
#include "lanes_avx512.h"
#include "lists/sleef_names.h"
#include "sleef_loops.h"

namespace swath::yardsticks {
namespace {

// The lane function is a template argument, so each instantiation is a separate function whose
// address fits RangeFn.
template <auto kFn>
void range(const float* in, float* out, int64_t n) {
  map_lanes<Avx512>(in, out, n, kFn);
}

__m512 same(__m512 x) { return x; }
__m512 root(__m512 x) { return _mm512_sqrt_ps(x); }

}  // namespace

RangeFn plain_range_avx512(Plain fn) { return fn == Plain::copy ? range<same> : range<root>; }

RangeFn sleef_range_avx512(SleefLoop fn) {
  switch (fn) {
// Inside the macro, fn is the list entry's name, not the switch's argument: fn foo with bound u10
// pastes to SleefLoop::foo_u10.
#define SWATH_SLEEF_BOUND(fn, bound, form) \
  case SleefLoop::fn##_##bound:            \
    return range<SWATH_SLEEF_X16_NAME(fn, bound, form)>;
#define SWATH_SLEEF_FUNCTION(fn, bound, form, reference) SWATH_SLEEF_BOUND(fn, bound, form)
#include "lists/math_functions.def"
#undef SWATH_SLEEF_FUNCTION
#undef SWATH_SLEEF_BOUND
  }
  // Reached only when fn matches no case generated from the list.
  return nullptr;
}

}  // namespace swath::yardsticks

// The kernels' steps, one binary32 operation each in the kernels' order and constants, over 16
// lanes. Compiled with AVX-512 enabled (and no contraction into fused multiply-adds, like the
// library); called only where the CPU has it.
#include <immintrin.h>
#include <sleef.h>

#include <bit>

#include "lane_loop.h"
#include "lanes_avx512.h"
#include "step_loops.h"

namespace swath::yardsticks {
namespace {

__m512 splat(uint32_t bits) { return _mm512_set1_ps(std::bit_cast<float>(bits)); }

// Abramowitz and Stegun 7.1.26: the magnitude from z, the sign from s (+1, -1, or 0).
__m512 erf_steps(__m512 z, __m512 s) {
  const __m512 one = _mm512_set1_ps(1.0f);
  // Clearing the sign bit gives |z|, so the polynomial only sees non-negative input and the sign
  // is put back at the end.
  const __m512 a = _mm512_andnot_ps(_mm512_set1_ps(-0.0f), z);
  const __m512 t = _mm512_div_ps(one, _mm512_add_ps(_mm512_mul_ps(a, splat(0x3EA7BA05u)), one));
  const __m512 t2 = _mm512_mul_ps(t, t);
  // The grouping of these products, like the lowest-power-first sum below, fixes the rounding; t2
  // * t2 or a Horner form could change the last bits.
  const __m512 t3 = _mm512_mul_ps(t, t2);
  const __m512 t4 = _mm512_mul_ps(t3, t);
  const __m512 t5 = _mm512_mul_ps(t, t4);
  __m512 p = _mm512_mul_ps(splat(0x3E827906u), t);
  p = _mm512_add_ps(p, _mm512_mul_ps(splat(0xBE91A98Eu), t2));
  p = _mm512_add_ps(p, _mm512_mul_ps(splat(0x3FB5F0E3u), t3));
  p = _mm512_add_ps(p, _mm512_mul_ps(splat(0xBFBA00E3u), t4));
  p = _mm512_add_ps(p, _mm512_mul_ps(splat(0x3F87DC22u), t5));
  // Setting the sign bit of the non-negative a gives -a, so the exponent is -a * a: a = 2 yields
  // exp(-4).
  const __m512 e =
      Sleef_expf16_u10avx512f(_mm512_mul_ps(a, _mm512_or_ps(a, _mm512_set1_ps(-0.0f))));
  const __m512 zero = _mm512_setzero_ps();
  // A zero s gives sign 0 and so a zero result, whatever the approximation leaves there. A NaN s
  // also fails both compares, but a NaN z still reaches the result through the product.
  const __m512 sign = _mm512_mask_blend_ps(
      _mm512_cmp_ps_mask(s, zero, _CMP_GT_OQ),
      _mm512_mask_blend_ps(_mm512_cmp_ps_mask(s, zero, _CMP_LT_OQ), zero, _mm512_set1_ps(-1.0f)),
      one);
  return _mm512_mul_ps(sign, _mm512_sub_ps(one, _mm512_mul_ps(e, p)));
}

// The unused job parameter gives the function the (job, x) form that range calls. For x = 10, r is
// 1 and the result is 0.5 * (10 * 2) = 10.
__m512 gelu(const UnaryF32Job&, __m512 x) {
  const __m512 r = erf_steps(_mm512_div_ps(x, splat(0x3FB504F3u)), x);
  return _mm512_mul_ps(_mm512_set1_ps(0.5f),
                       _mm512_mul_ps(x, _mm512_add_ps(_mm512_set1_ps(1.0f), r)));
}

__m512 erf(const UnaryF32Job&, __m512 x) { return erf_steps(x, x); }

__m512 softplus(const UnaryF32Job&, __m512 x) {
  // Setting the sign bit gives -|x|, so the exponential stays at or below 1 and cannot overflow.
  // For x = 100 the logarithm is 0 and the maximum below supplies the 100.
  const __m512 e = Sleef_expf16_u10avx512f(_mm512_or_ps(x, _mm512_set1_ps(-0.0f)));
  const __m512 l = Sleef_logf16_u35avx512f(_mm512_add_ps(_mm512_set1_ps(1.0f), e));
  return _mm512_add_ps(_mm512_max_ps(x, _mm512_setzero_ps()), l);
}

__m512 elu(const AlphaF32Job& job, __m512 x) {
  const __m512 e = Sleef_expf16_u10avx512f(x);
  const __m512 negative =
      _mm512_mul_ps(_mm512_add_ps(e, _mm512_set1_ps(-1.0f)), _mm512_set1_ps(job.alpha));
  // Both branches are computed for all lanes, so an exponential that overflows for large x is
  // simply not selected. NaN fails the compare and passes through as x.
  return _mm512_mask_blend_ps(_mm512_cmp_ps_mask(x, _mm512_setzero_ps(), _CMP_LE_OQ), x, negative);
}

// Integral values after the clamp, so truncation converts them exactly.
__m512i quantize(const QuantizeU8Job& job, __m512 x) {
  // Rounds to an integer in the current rounding mode, by default ties to even: x = 1.25 with
  // scale 0.5 gives 2.5, then 2.
  const __m512 q = _mm512_roundscale_ps(_mm512_div_ps(x, _mm512_set1_ps(job.scale)),
                                        _MM_FROUND_CUR_DIRECTION | _MM_FROUND_NO_EXC);
  const __m512 sum = _mm512_add_ps(q, _mm512_set1_ps(static_cast<float>(job.zeroPoint)));
  // The maximum returns its second operand when sum is NaN, so NaN becomes 0; swapping the
  // operands would lose that. The range 0 to 255 also lets the store keep just the low byte.
  return _mm512_cvttps_epi32(
      _mm512_min_ps(_mm512_max_ps(sum, _mm512_setzero_ps()), _mm512_set1_ps(255.0f)));
}

// The indices of a vector's sixteen lanes, from the first one's.
__m512i indices(int64_t first) {
  return _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(first)),
                          _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

// start + delta * i, the index converted to float first, then a multiply and an add.
__m512 range_steps(const RangeF32Job& job, int64_t first) {
  // Each value comes from its own index, not from a running sum, so splitting the range elsewhere
  // does not change it. Indices beyond 2^24 may round in the conversion.
  return _mm512_add_ps(_mm512_set1_ps(job.start), _mm512_mul_ps(_mm512_cvtepi32_ps(indices(first)),
                                                                _mm512_set1_ps(job.delta)));
}

// start + delta * i modulo 2^32.
__m512i range_int_steps(const RangeI32Job& job, int64_t first) {
  return _mm512_add_epi32(_mm512_set1_epi32(job.start),
                          _mm512_mullo_epi32(_mm512_set1_epi32(job.delta), indices(first)));
}

// The output pointer is moved to begin, while begin is also passed as the first index, so values
// follow the position in the whole array.
template <class Job, auto kFn>
void generator(const void* record, int64_t begin, int64_t end) {
  const Job job = *static_cast<const Job*>(record);
  generate_lanes<Avx512>(job.output + begin, begin, end - begin,
                         [&](int64_t first) { return kFn(job, first); });
}

// The type of job.output selects the Avx512 store overload, which is how integer lanes end up as
// bytes or int32.
template <class Job, auto kFn>
void range(const void* record, int64_t begin, int64_t end) {
  const Job job = *static_cast<const Job*>(record);
  map_lanes<Avx512>(job.input + begin, job.output + begin, end - begin,
                    [&](__m512 x) { return kFn(job, x); });
}

}  // namespace

// The record arrives as an untyped pointer, so the caller must pass the job type paired here with
// the chosen loop.
JobRangeFn step_range_avx512(StepLoop fn) {
  switch (fn) {
    case StepLoop::gelu:
      return range<UnaryF32Job, gelu>;
    case StepLoop::erf:
      return range<UnaryF32Job, erf>;
    case StepLoop::softplus:
      return range<UnaryF32Job, softplus>;
    case StepLoop::elu:
      return range<AlphaF32Job, elu>;
    case StepLoop::quantize:
      return range<QuantizeU8Job, quantize>;
    case StepLoop::range:
      return generator<RangeF32Job, range_steps>;
    case StepLoop::range_int:
      return generator<RangeI32Job, range_int_steps>;
  }
  return nullptr;
}

}  // namespace swath::yardsticks

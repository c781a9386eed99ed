// The reference loops: one range function per instruction set (per-function target attributes),
// picked once at run time, and the range-claiming entries that drive them.
#include "reference_loops.h"

#include <immintrin.h>
#include <sleef.h>

#include <iterator>
#include <utility>

#include "byte_copy.h"
#include "lists/sleef_names.h"
#include "sleef_loops.h"
#include "step_loops.h"
#include "swath/engine.h"

namespace swath::bench {
namespace {

using Bytes16 = long long __attribute__((vector_size(16)));  // baseline SSE2

// Four vectors per step, all loads before the stores, then single vectors, then a masked (or
// scalar) tail: the shape of the library's blocked loop, with nothing but the data movement.

__attribute__((target("avx512f"))) void copy_avx512(const float* in, float* out, int64_t n) {
  int64_t i = 0;
  // Each stage starts where the one before stopped: n = 100 takes one step of 64, two single
  // vectors up to i = 96, and leaves 4 elements for the tail. With n of zero or less no stage
  // runs. The loads and stores are the unaligned forms, so in and out may start at any float.
  for (; i + 64 <= n; i += 64) {
    const __m512 a = _mm512_loadu_ps(in + i), b = _mm512_loadu_ps(in + i + 16);
    const __m512 c = _mm512_loadu_ps(in + i + 32), d = _mm512_loadu_ps(in + i + 48);
    _mm512_storeu_ps(out + i, a);
    _mm512_storeu_ps(out + i + 16, b);
    _mm512_storeu_ps(out + i + 32, c);
    _mm512_storeu_ps(out + i + 48, d);
  }
  for (; i + 16 <= n; i += 16) _mm512_storeu_ps(out + i, _mm512_loadu_ps(in + i));
  if (i < n) {
    // Between 1 and 15 elements are left here, so the shift stays below 16 and the mask is never
    // full: 4 left gives 0b1111, the lowest four lanes.
    const __mmask16 m = static_cast<__mmask16>((1u << (n - i)) - 1);
    // Masked-off lanes are neither read nor written, so the tail touches nothing past element n -
    // 1 of either array.
    _mm512_mask_storeu_ps(out + i, m, _mm512_maskz_loadu_ps(m, in + i));
  }
}

__attribute__((target("avx512f"))) void sqrt_avx512(const float* in, float* out, int64_t n) {
  int64_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512 a = _mm512_loadu_ps(in + i), b = _mm512_loadu_ps(in + i + 16);
    const __m512 c = _mm512_loadu_ps(in + i + 32), d = _mm512_loadu_ps(in + i + 48);
    _mm512_storeu_ps(out + i, _mm512_sqrt_ps(a));
    _mm512_storeu_ps(out + i + 16, _mm512_sqrt_ps(b));
    _mm512_storeu_ps(out + i + 32, _mm512_sqrt_ps(c));
    _mm512_storeu_ps(out + i + 48, _mm512_sqrt_ps(d));
  }
  for (; i + 16 <= n; i += 16) _mm512_storeu_ps(out + i, _mm512_sqrt_ps(_mm512_loadu_ps(in + i)));
  if (i < n) {
    const __mmask16 m = static_cast<__mmask16>((1u << (n - i)) - 1);
    // The zeroing load puts 0 in the unused lanes, so the full-width root works on defined values
    // there, and the masked store drops those results.
    _mm512_mask_storeu_ps(out + i, m, _mm512_sqrt_ps(_mm512_maskz_loadu_ps(m, in + i)));
  }
}

// Builds the lane mask for a tail of `count` floats by comparing the count with each lane's index:
// count 3 sets lanes 0, 1 and 2 to all ones and the rest to zero. The AVX mask loads and stores
// look at the top bit of each lane, which the comparison sets. Both callers pass 1 to 7.
__attribute__((target("avx2"))) __m256i tail_mask8(int64_t count) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count)), lane);
}

__attribute__((target("avx2"))) void copy_avx2(const float* in, float* out, int64_t n) {
  int64_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256 a = _mm256_loadu_ps(in + i), b = _mm256_loadu_ps(in + i + 8);
    const __m256 c = _mm256_loadu_ps(in + i + 16), d = _mm256_loadu_ps(in + i + 24);
    _mm256_storeu_ps(out + i, a);
    _mm256_storeu_ps(out + i + 8, b);
    _mm256_storeu_ps(out + i + 16, c);
    _mm256_storeu_ps(out + i + 24, d);
  }
  for (; i + 8 <= n; i += 8) _mm256_storeu_ps(out + i, _mm256_loadu_ps(in + i));
  if (i < n) {
    const __m256i m = tail_mask8(n - i);
    // As in the AVX-512 tail, lanes outside the mask are not accessed in memory, so a short tail
    // at the end of a buffer is fine.
    _mm256_maskstore_ps(out + i, m, _mm256_maskload_ps(in + i, m));
  }
}

__attribute__((target("avx2"))) void sqrt_avx2(const float* in, float* out, int64_t n) {
  int64_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256 a = _mm256_loadu_ps(in + i), b = _mm256_loadu_ps(in + i + 8);
    const __m256 c = _mm256_loadu_ps(in + i + 16), d = _mm256_loadu_ps(in + i + 24);
    _mm256_storeu_ps(out + i, _mm256_sqrt_ps(a));
    _mm256_storeu_ps(out + i + 8, _mm256_sqrt_ps(b));
    _mm256_storeu_ps(out + i + 16, _mm256_sqrt_ps(c));
    _mm256_storeu_ps(out + i + 24, _mm256_sqrt_ps(d));
  }
  for (; i + 8 <= n; i += 8) _mm256_storeu_ps(out + i, _mm256_sqrt_ps(_mm256_loadu_ps(in + i)));
  if (i < n) {
    const __m256i m = tail_mask8(n - i);
    _mm256_maskstore_ps(out + i, m, _mm256_sqrt_ps(_mm256_maskload_ps(in + i, m)));
  }
}

// Baseline x86-64: SSE2 vectors and a scalar tail.
void copy_sse2(const float* in, float* out, int64_t n) {
  int64_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128 a = _mm_loadu_ps(in + i), b = _mm_loadu_ps(in + i + 4);
    const __m128 c = _mm_loadu_ps(in + i + 8), d = _mm_loadu_ps(in + i + 12);
    _mm_storeu_ps(out + i, a);
    _mm_storeu_ps(out + i + 4, b);
    _mm_storeu_ps(out + i + 8, c);
    _mm_storeu_ps(out + i + 12, d);
  }
  for (; i + 4 <= n; i += 4) _mm_storeu_ps(out + i, _mm_loadu_ps(in + i));
  // At most three elements are left for this loop, since the one above takes every whole group of
  // four.
  for (; i < n; ++i) out[i] = in[i];
}

void sqrt_sse2(const float* in, float* out, int64_t n) {
  int64_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128 a = _mm_loadu_ps(in + i), b = _mm_loadu_ps(in + i + 4);
    const __m128 c = _mm_loadu_ps(in + i + 8), d = _mm_loadu_ps(in + i + 12);
    _mm_storeu_ps(out + i, _mm_sqrt_ps(a));
    _mm_storeu_ps(out + i + 4, _mm_sqrt_ps(b));
    _mm_storeu_ps(out + i + 8, _mm_sqrt_ps(c));
    _mm_storeu_ps(out + i + 12, _mm_sqrt_ps(d));
  }
  for (; i + 4 <= n; i += 4) _mm_storeu_ps(out + i, _mm_sqrt_ps(_mm_loadu_ps(in + i)));
  // The single-lane load reads exactly one float, and the root stays an SSE instruction like the
  // vector steps before it.
  for (; i < n; ++i) _mm_store_ss(out + i, _mm_sqrt_ss(_mm_load_ss(in + i)));
}

// One SLEEF function over the range, in its scalar form.
template <auto kFn>
void sleef_scalar(const float* in, float* out, int64_t n) {
  // The function is a template argument, not a run-time pointer, so each instantiation names its
  // callee directly.
  for (int64_t i = 0; i < n; ++i) out[i] = kFn(in[i]);
}

enum class Width { sse2, avx2, avx512 };

// Tests from widest to narrowest, because a CPU with AVX-512 also reports AVX2. The answer sits in
// a static local, so later calls read the stored value and every pick in the process agrees.
Width widest() {
  static const Width width = [] {
    __builtin_cpu_init();  // also checks that the OS saves the wide registers
    if (__builtin_cpu_supports("avx512f")) return Width::avx512;
    if (__builtin_cpu_supports("avx2")) return Width::avx2;
    return Width::sse2;
  }();
  return width;
}

// All three candidates share one pointer type and are evaluated before the choice is made; only
// the chosen one is returned.
template <class Fn>
Fn pick(Fn avx512, Fn avx2, Fn sse2) {
  switch (widest()) {
    case Width::avx512:
      return avx512;
    case Width::avx2:
      return avx2;
    default:
      return sse2;
  }
}

// The engine's claim and patch functions, looked up by name once, as the library binds them.
struct HostCalls {
  // A nonzero low byte in the result means that begin and end hold a range to process.
  ClaimRangeFn claim;
  PatchRangeWindowsFn patch;
};

const HostCalls& host_calls() {
  static const HostCalls calls{
      reinterpret_cast<ClaimRangeFn>(host_function(SWATH_HOST_CLAIM_RANGE)),
      reinterpret_cast<PatchRangeWindowsFn>(host_function(SWATH_HOST_PATCH_RANGE_WINDOWS))};
  return calls;
}

// The library's range loop without the op: claim, report, process, until nothing is left.
// Entries are plain function pointers, so every loop picked at run time has an entry and a slot
// of its own, keyed by a value that names it.
template <auto kKey>
JobRangeFn g_range = nullptr;

// The signature is fixed by the caller, so the loop to run cannot come in as an argument; it is
// read from the slot that kKey selects. That slot must be filled before the job starts, which
// entry_running does.
template <auto kKey>
void claiming_entry(void* job, uint64_t /*ignored*/, void* patchData, void* ranges,
                    int32_t jobIndex) {
  const HostCalls& host = host_calls();
  const JobRangeFn range = g_range<kKey>;
  int32_t begin = 0;
  int32_t end = 0;
  // Only the low byte of the result counts as the answer; the bits above it are masked away.
  while ((host.claim(ranges, jobIndex, &begin, &end) & 0xff) != 0) {
    // The third argument is a length, not an end: a claim of [64, 128) reports 64. The subtraction
    // is done unsigned, so extreme bounds wrap rather than overflow. The report comes before the
    // range is processed.
    host.patch(patchData, job, begin,
               static_cast<int32_t>(static_cast<uint32_t>(end) - static_cast<uint32_t>(begin)));
    // An empty claim is still reported, but runs nothing and does not end the loop.
    if (begin < end) range(job, begin, end);
  }
}

// Looks up the host functions now, so that the lookup is not left to the first running job, then
// fills the slot before handing out the entry that reads it. The slot is a plain variable: a
// second call with the same key replaces the loop for every holder of that entry, so don't make
// one while such a job runs.
template <auto kKey>
KernelEntry entry_running(JobRangeFn range) {
  host_calls();
  g_range<kKey> = range;
  return claiming_entry<kKey>;
}

// The float loops over a UnaryF32Job record.
template <auto kKey>
RangeFn g_unary = nullptr;

// Adapts a float loop, which counts from zero, to a claimed range: begin 64 and end 100 become
// both pointers advanced by 64 and n = 36.
template <auto kKey>
void unary_range(const void* job, int64_t begin, int64_t end) {
  const UnaryF32Job local = *static_cast<const UnaryF32Job*>(job);
  g_unary<kKey>(local.input + begin, local.output + begin, end - begin);
}

// Fills two slots under one key: g_unary holds the float loop, and g_range holds the adapter that
// calls it.
template <auto kKey>
KernelEntry unary_entry(RangeFn fn) {
  g_unary<kKey> = fn;
  return entry_running<kKey>(unary_range<kKey>);
}

// The entry of the one of kKeys equal to `key`, made by make.template operator()<kKeys[k]>().
template <const auto& kKeys, class Key, class Make, std::size_t... k>
KernelEntry entry_among(const Key& key, Make make, std::index_sequence<k...>) {
  // Stays null when no key matches. Only the matching key's make call runs, so the slots of the
  // others are left untouched.
  KernelEntry entry = nullptr;
  ((key == kKeys[k] ? (entry = make.template operator()<kKeys[k]>()) : entry), ...);
  return entry;
}

template <const auto& kKeys, class Key, class Make>
KernelEntry entry_among(const Key& key, Make make) {
  return entry_among<kKeys>(key, make, std::make_index_sequence<std::size(kKeys)>{});
}

// The list file expands to one case per function, turning the run-time value into a separate
// sleef_scalar instantiation.
RangeFn sleef_scalar_range(SleefLoop fn) {
  switch (fn) {
#define SWATH_SLEEF_BOUND(fn, bound, form) \
  case SleefLoop::fn##_##bound:            \
    return sleef_scalar<SWATH_SLEEF_SCALAR_NAME(fn, bound)>;
#define SWATH_SLEEF_FUNCTION(fn, bound, form, reference) SWATH_SLEEF_BOUND(fn, bound, form)
#include "lists/sleef_functions.def"
#undef SWATH_SLEEF_FUNCTION
#undef SWATH_SLEEF_BOUND
  }
  return nullptr;
}

// Expanded from the same list as the switch above, so a row added there reaches both.
constexpr SleefLoop kSleefLoops[] = {
#define SWATH_SLEEF_BOUND(fn, bound, form) SleefLoop::fn##_##bound,
#define SWATH_SLEEF_FUNCTION(fn, bound, form, reference) SWATH_SLEEF_BOUND(fn, bound, form)
#include "lists/sleef_functions.def"
#undef SWATH_SLEEF_FUNCTION
#undef SWATH_SLEEF_BOUND
};
// Kept by hand: a step loop left out of this array gets a null entry from step_entry.
constexpr StepLoop kStepLoops[] = {StepLoop::gelu, StepLoop::erf, StepLoop::softplus, StepLoop::elu,
                                   StepLoop::quantize};

// Keys for the slots of the two plain loops. Having a type of their own keeps them apart from
// SleefLoop keys of equal numeric value.
enum class Plain { copy, sqrt };

}  // namespace

const char* reference_width() {
  switch (widest()) {
    case Width::avx512:
      return "avx512f";
    case Width::avx2:
      return "avx2";
    default:
      return "sse2";
  }
}

KernelEntry copy_entry() {
  return unary_entry<Plain::copy>(pick(copy_avx512, copy_avx2, copy_sse2));
}

KernelEntry sqrt_entry() {
  return unary_entry<Plain::sqrt>(pick(sqrt_avx512, sqrt_avx2, sqrt_sse2));
}

// In the forms of the SLEEF list, as the library calls them.
KernelEntry sleef_entry(SleefLoop fn) {
  // The run-time value has to become the constant kFn, because the entry and its slots are
  // separate instantiations for each function.
  return entry_among<kSleefLoops>(fn, []<SleefLoop kFn>() {
    return unary_entry<kFn>(
        pick(sleef_range_avx512(kFn), sleef_range_avx2(kFn), sleef_scalar_range(kFn)));
  });
}

KernelEntry byte_copy_entry(CopyShape shape) {
  return entry_among<kCopyShapes>(shape, []<CopyShape kShape>() -> KernelEntry {
    const JobRangeFn range =
        pick(byte_copy_avx512(kShape), byte_copy_avx2(kShape), pick_copy_bytes<Bytes16>(kShape));
    // A shape without a loop at the chosen width gives a null entry, and its slot is not written.
    return range ? entry_running<kShape>(range) : nullptr;
  });
}

// Has no narrower fallback: the result is null unless all four AVX-512 feature sets are present,
// so callers must test it. widest() comes first in the condition, and its first call initialises
// the CPU data that the other tests read.
KernelEntry step_entry(StepLoop fn) {
  // Compiled with the instruction sets of the library's AVX-512 path.
  if (widest() != Width::avx512 || !__builtin_cpu_supports("avx512dq") ||
      !__builtin_cpu_supports("avx512bw") || !__builtin_cpu_supports("avx512vl")) {
    return nullptr;
  }
  return entry_among<kStepLoops>(
      fn, []<StepLoop kFn>() { return entry_running<kFn>(step_range_avx512(kFn)); });
}

const char* step_loop_kernel(StepLoop fn) {
  switch (fn) {
    case StepLoop::gelu:
      return "GeluKernel";
    case StepLoop::erf:
      return "ErfKernel";
    case StepLoop::softplus:
      return "SoftplusKernel";
    case StepLoop::elu:
      return "EluKernel";
    case StepLoop::quantize:
      return "QuantizeToUInt8Kernel";
  }
  return "";
}

// Runs the same loop as copy_entry, but as a direct call with no claiming or reporting. The choice
// is made on the first call and kept.
void copy_loop(const float* in, float* out, int64_t n) {
  static const RangeFn fn = pick(copy_avx512, copy_avx2, copy_sse2);
  fn(in, out, n);
}

void sqrt_loop(const float* in, float* out, int64_t n) {
  static const RangeFn fn = pick(sqrt_avx512, sqrt_avx2, sqrt_sse2);
  fn(in, out, n);
}

}  // namespace swath::bench

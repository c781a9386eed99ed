// The reference loops: one range function per instruction set (the wider ones in units of
// their own, sleef_loops_*.cpp), picked once at run time, and the range-claiming entries that
// drive them.
#include "reference_loops.h"

#include <immintrin.h>
#include <sleef.h>

#include <array>
#include <cstring>
#include <iterator>
#include <utility>

#include "byte_copy.h"
#include "kernel_yardsticks.h"
#include "lane_loop.h"
#include "lists/sleef_names.h"
#include "sleef_loops.h"
#include "step_loops.h"
#include "swath/engine.h"

namespace swath::yardsticks {
namespace {

using Bytes16 = long long __attribute__((vector_size(16)));  // baseline SSE2

// Baseline x86-64: four SSE2 lanes, the last few one at a time; and one lane, for the SLEEF
// functions' scalar forms.
struct Sse2 {
  static constexpr int64_t kLanes = 4;
  static __m128 load(const float* p) { return _mm_loadu_ps(p); }
  static __m128 load_some(const float* p, int64_t count) {
    float lanes[kLanes] = {};
    for (int64_t j = 0; j < count; ++j) lanes[j] = p[j];
    return _mm_loadu_ps(lanes);
  }
  static void store(float* p, __m128 v) { _mm_storeu_ps(p, v); }
  static void store_some(float* p, __m128 v, int64_t count) {
    float lanes[kLanes];
    _mm_storeu_ps(lanes, v);
    for (int64_t j = 0; j < count; ++j) p[j] = lanes[j];
  }
};
struct Scalar {
  static constexpr int64_t kLanes = 1;
  static float load(const float* p) { return *p; }
  static float load_some(const float* p, int64_t) { return *p; }
  static void store(float* p, float v) { *p = v; }
  static void store_some(float* p, float v, int64_t) { *p = v; }
};

__m128 same(__m128 x) { return x; }
__m128 root(__m128 x) { return _mm_sqrt_ps(x); }

template <class W, auto kFn>
void range(const float* in, float* out, int64_t n) {
  map_lanes<W>(in, out, n, kFn);
}

RangeFn plain_range_sse2(Plain fn) {
  return fn == Plain::copy ? range<Sse2, same> : range<Sse2, root>;
}

enum class Width { sse2, avx2, avx512 };

Width widest() {
  static const Width width = [] {
    __builtin_cpu_init();  // also checks that the OS saves the wide registers
    if (__builtin_cpu_supports("avx512f")) return Width::avx512;
    if (__builtin_cpu_supports("avx2")) return Width::avx2;
    return Width::sse2;
  }();
  return width;
}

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
  ClaimRangeFn claim;
  PatchRangeWindowsFn patch;
};

RangeFn plain_range(Plain fn) {
  return pick(plain_range_avx512(fn), plain_range_avx2(fn), plain_range_sse2(fn));
}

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

template <auto kKey>
void claiming_entry(void* job, uint64_t /*ignored*/, void* patchData, void* ranges,
                    int32_t jobIndex) {
  const HostCalls& host = host_calls();
  const JobRangeFn range = g_range<kKey>;
  int32_t begin = 0;
  int32_t end = 0;
  while ((host.claim(ranges, jobIndex, &begin, &end) & 0xff) != 0) {
    host.patch(patchData, job, begin,
               static_cast<int32_t>(static_cast<uint32_t>(end) - static_cast<uint32_t>(begin)));
    if (begin < end) range(job, begin, end);
  }
}

template <auto kKey>
KernelEntry entry_running(JobRangeFn range) {
  host_calls();
  g_range<kKey> = range;
  return claiming_entry<kKey>;
}

// The float loops over a UnaryF32Job record.
template <auto kKey>
RangeFn g_unary = nullptr;

template <auto kKey>
void unary_range(const void* job, int64_t begin, int64_t end) {
  const UnaryF32Job local = *static_cast<const UnaryF32Job*>(job);
  g_unary<kKey>(local.input + begin, local.output + begin, end - begin);
}

template <auto kKey>
KernelEntry unary_entry(RangeFn fn) {
  g_unary<kKey> = fn;
  return entry_running<kKey>(unary_range<kKey>);
}

// The entry of the one of kKeys equal to `key`, made by make.template operator()<kKeys[k]>().
template <const auto& kKeys, class Key, class Make, std::size_t... k>
KernelEntry entry_among(const Key& key, Make make, std::index_sequence<k...>) {
  KernelEntry entry = nullptr;
  ((key == kKeys[k] ? (entry = make.template operator()<kKeys[k]>()) : entry), ...);
  return entry;
}

template <const auto& kKeys, class Key, class Make>
KernelEntry entry_among(const Key& key, Make make) {
  return entry_among<kKeys>(key, make, std::make_index_sequence<std::size(kKeys)>{});
}

RangeFn sleef_scalar_range(SleefLoop fn) {
  switch (fn) {
#define SWATH_SLEEF_BOUND(fn, bound, form) \
  case SleefLoop::fn##_##bound:            \
    return range<Scalar, SWATH_SLEEF_SCALAR_NAME(fn, bound)>;
#define SWATH_SLEEF_FUNCTION(fn, bound, form, reference) SWATH_SLEEF_BOUND(fn, bound, form)
#include "lists/math_functions.def"
#undef SWATH_SLEEF_FUNCTION
#undef SWATH_SLEEF_BOUND
  }
  return nullptr;
}

// The byte copies, one entry for each shape and way of writing.
struct CopyKey {
  CopyShape shape;
  CopyStores stores;
  friend bool operator==(const CopyKey&, const CopyKey&) = default;
};
constexpr auto kCopyKeys = [] {
  std::array<CopyKey, std::size(kCopyShapes) * std::size(kCopyStores)> keys{};
  std::size_t k = 0;
  for (const CopyShape& shape : kCopyShapes)
    for (CopyStores stores : kCopyStores) keys[k++] = {shape, stores};
  return keys;
}();

struct Stream16 {
  static void put(std::byte* p, const Bytes16& v) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(p), reinterpret_cast<const __m128i&>(v));
  }
  static void fence() { _mm_sfence(); }
};

// 4 -> 4 by the C library's memcpy, one call per range.
void memcpy_range(const void* record, int64_t begin, int64_t end) {
  const ByteCopyJob& job = *static_cast<const ByteCopyJob*>(record);
  std::memcpy(job.out[0] + begin * 4, job.in[0] + begin * 4,
              static_cast<std::size_t>(end - begin) * 4);
}

constexpr SleefLoop kSleefLoops[] = {
#define SWATH_SLEEF_BOUND(fn, bound, form) SleefLoop::fn##_##bound,
#define SWATH_SLEEF_FUNCTION(fn, bound, form, reference) SWATH_SLEEF_BOUND(fn, bound, form)
#include "lists/math_functions.def"
#undef SWATH_SLEEF_FUNCTION
#undef SWATH_SLEEF_BOUND
};

}  // namespace

const char* sleef_loop_name(SleefLoop fn) {
  switch (fn) {
#define SWATH_SLEEF_BOUND(fn, bound, form) \
  case SleefLoop::fn##_##bound:            \
    return "Sleef_" #fn "_" #bound;
#define SWATH_SLEEF_FUNCTION(fn, bound, form, reference) SWATH_SLEEF_BOUND(fn, bound, form)
#include "lists/math_functions.def"
#undef SWATH_SLEEF_FUNCTION
#undef SWATH_SLEEF_BOUND
  }
  return "";
}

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

KernelEntry copy_entry() { return unary_entry<Plain::copy>(plain_range(Plain::copy)); }

KernelEntry sqrt_entry() { return unary_entry<Plain::sqrt>(plain_range(Plain::sqrt)); }

// In the forms of the SLEEF list, as the library calls them.
KernelEntry sleef_entry(SleefLoop fn) {
  return entry_among<kSleefLoops>(fn, []<SleefLoop kFn>() {
    return unary_entry<kFn>(
        pick(sleef_range_avx512(kFn), sleef_range_avx2(kFn), sleef_scalar_range(kFn)));
  });
}

const char* copy_stores_name(CopyStores stores) {
  switch (stores) {
    case CopyStores::cached:
      return "cached";
    case CopyStores::streamed:
      return "streamed";
    case CopyStores::memcpy:
      return "memcpy";
  }
  return "";
}

KernelEntry byte_copy_entry(CopyShape shape, CopyStores stores) {
  return entry_among<kCopyKeys>(CopyKey{shape, stores}, []<CopyKey kKey>() -> KernelEntry {
    JobRangeFn range = nullptr;
    if constexpr (kKey.stores == CopyStores::memcpy) {
      range = kKey.shape == CopyShape{4, 0, 4, 0} ? memcpy_range : nullptr;
    } else {
      range =
          pick(byte_copy_avx512(kKey.shape, kKey.stores), byte_copy_avx2(kKey.shape, kKey.stores),
               pick_copy_bytes<Bytes16, Stream16>(kKey.shape, kKey.stores));
    }
    return range ? entry_running<kKey>(range) : nullptr;
  });
}

KernelEntry step_entry(StepLoop fn) {
  // Compiled with the instruction sets of the library's AVX-512 path.
  if (widest() != Width::avx512 || !__builtin_cpu_supports("avx512dq") ||
      !__builtin_cpu_supports("avx512bw") || !__builtin_cpu_supports("avx512vl")) {
    return nullptr;
  }
  return entry_among<kStepLoops>(
      fn, []<StepLoop kFn>() { return entry_running<kFn>(step_range_avx512(kFn)); });
}

// Each step loop's kernel and name, in the enum's order.
constexpr std::pair<const char*, const char*> kStepLoopNames[] = {
    {"GeluKernel", "GeluSteps"},
    {"ErfKernel", "ErfSteps"},
    {"SoftplusKernel", "SoftplusSteps"},
    {"EluKernel", "EluSteps"},
    {"QuantizeToUInt8Kernel", "QuantizeSteps"},
    {"RangeKernel", "RangeSteps"},
    {"RangeIntKernel", "RangeIntSteps"}};
static_assert(std::size(kStepLoopNames) == std::size(kStepLoops));

const char* step_loop_kernel(StepLoop fn) { return kStepLoopNames[static_cast<int>(fn)].first; }

const char* step_loop_name(StepLoop fn) { return kStepLoopNames[static_cast<int>(fn)].second; }

void copy_loop(const float* in, float* out, int64_t n) {
  static const RangeFn fn = plain_range(Plain::copy);
  fn(in, out, n);
}

void sqrt_loop(const float* in, float* out, int64_t n) {
  static const RangeFn fn = plain_range(Plain::sqrt);
  fn(in, out, n);
}

}  // namespace swath::yardsticks

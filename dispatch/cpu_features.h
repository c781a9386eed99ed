// Which vector paths this CPU and its OS can run. Read by the ifunc resolvers while the library
// is being relocated, before any constructor runs, so it reads the CPU directly (x86-64: cpuid
// and xgetbv; AArch64: the hardware capabilities the loader hands the resolver) and keeps no
// state.
#pragma once

#include <cstdint>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace swath {
namespace {

#if defined(__aarch64__)

enum class IsaLevel { scalar = 0, neon = 1 };

// The loader passes AT_HWCAP as the resolver's first argument. Advanced SIMD is part of every
// AArch64 CPU that Linux runs on; the bit is read all the same rather than assumed.
constexpr uint64_t kHwcapAsimd = 1u << 1;  // HWCAP_ASIMD
inline IsaLevel widest_isa(uint64_t hwcap) {
  return (hwcap & kHwcapAsimd) ? IsaLevel::neon : IsaLevel::scalar;
}

#else

enum class IsaLevel { scalar = 0, avx2 = 1, avx512 = 2 };

inline uint64_t enabled_register_state() {
  uint32_t lo, hi;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (uint64_t{hi} << 32) | lo;
}

inline IsaLevel widest_isa() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return IsaLevel::scalar;
  const bool osxsave = c & bit_OSXSAVE, avx = c & bit_AVX, fma = c & bit_FMA;
  const bool sse41 = c & bit_SSE4_1;
  if (!(osxsave && avx && fma && sse41)) return IsaLevel::scalar;
  const uint64_t xcr0 = enabled_register_state();
  if ((xcr0 & 0x6) != 0x6) return IsaLevel::scalar;  // the OS must save XMM and YMM state
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return IsaLevel::scalar;
  if (!(b & bit_AVX2)) return IsaLevel::scalar;
  const bool avx512 = (b & bit_AVX512F) && (b & bit_AVX512DQ) && (b & bit_AVX512BW) &&
                      (b & bit_AVX512VL) && (xcr0 & 0xe6) == 0xe6;  // opmask and ZMM state too
  return avx512 ? IsaLevel::avx512 : IsaLevel::avx2;
}

#endif

}  // namespace
}  // namespace swath

// Which vector paths this CPU and its OS can run. Read by the ifunc resolvers while the library
// is being relocated, before any constructor runs, so it reads the CPU directly (x86-64: cpuid
// and xgetbv; AArch64: the hardware capabilities the loader hands the resolver) and keeps no
// state. The decision is a pure function of the words read, so that each condition it tests can
// be shown to matter on words no machine at hand has.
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

// The cpuid and xgetbv words the decision reads.
struct CpuWords {
  bool leaf1 = false;  // cpuid leaf 1 exists
  uint32_t leaf1Ecx = 0;
  bool leaf7 = false;  // cpuid leaf 7 exists
  uint32_t leaf7Ebx = 0;
  uint64_t xcr0 = 0;  // the register state the OS saves; read only where OSXSAVE is set
};

// XCR0: the OS saves XMM and YMM state (bits 1, 2), and for AVX-512 also the opmask registers,
// the upper halves of ZMM0-15 and ZMM16-31 (bits 5, 6, 7).
inline constexpr uint64_t kYmmState = 0x6;
inline constexpr uint64_t kZmmState = 0xe6;

constexpr IsaLevel widest_isa(const CpuWords& w) {
  const uint32_t c = w.leaf1Ecx, b = w.leaf7Ebx;
  if (!w.leaf1) return IsaLevel::scalar;
  if (!((c & bit_OSXSAVE) && (c & bit_AVX) && (c & bit_FMA) && (c & bit_SSE4_1)))
    return IsaLevel::scalar;
  if ((w.xcr0 & kYmmState) != kYmmState) return IsaLevel::scalar;
  if (!w.leaf7 || !(b & bit_AVX2)) return IsaLevel::scalar;
  const bool avx512 = (b & bit_AVX512F) && (b & bit_AVX512DQ) && (b & bit_AVX512BW) &&
                      (b & bit_AVX512VL) && (w.xcr0 & kZmmState) == kZmmState;
  return avx512 ? IsaLevel::avx512 : IsaLevel::avx2;
}

// This CPU's words. xgetbv exists only where the OS has set OSXSAVE.
inline CpuWords read_cpu_words() {
  CpuWords w;
  unsigned a, b, c, d;
  w.leaf1 = __get_cpuid(1, &a, &b, &c, &d);
  if (w.leaf1) w.leaf1Ecx = c;
  if (w.leaf1 && (c & bit_OSXSAVE)) {
    uint32_t lo, hi;
    __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    w.xcr0 = (uint64_t{hi} << 32) | lo;
  }
  w.leaf7 = __get_cpuid_count(7, 0, &a, &b, &c, &d);
  if (w.leaf7) w.leaf7Ebx = b;
  return w;
}

inline IsaLevel widest_isa() { return widest_isa(read_cpu_words()); }

#endif

}  // namespace
}  // namespace swath

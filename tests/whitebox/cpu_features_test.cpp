// The load-time choice of path as a function of the cpuid and xgetbv words: from the words of a
// machine with every feature, each case takes away one thing the choice depends on, so each
// condition is shown to matter.
#include "dispatch/cpu_features.h"

#include <gtest/gtest.h>

namespace swath {
namespace {

constexpr uint32_t kLeaf1 = bit_OSXSAVE | bit_AVX | bit_FMA | bit_SSE4_1;
constexpr uint32_t kLeaf7 = bit_AVX2 | bit_AVX512F | bit_AVX512DQ | bit_AVX512BW | bit_AVX512VL;
constexpr uint64_t kXcr0 = 0xe7;  // x87, XMM, YMM, opmask, ZMM0-15 upper halves, ZMM16-31

struct Case {
  const char* what;
  CpuWords words;
  IsaLevel expected;
};

const Case kCases[] = {
    {"every feature", {true, kLeaf1, true, kLeaf7, kXcr0}, IsaLevel::avx512},
    {"no leaf 1", {false, kLeaf1, true, kLeaf7, kXcr0}, IsaLevel::scalar},
    {"no OSXSAVE", {true, kLeaf1 & ~bit_OSXSAVE, true, kLeaf7, kXcr0}, IsaLevel::scalar},
    {"no AVX", {true, kLeaf1 & ~bit_AVX, true, kLeaf7, kXcr0}, IsaLevel::scalar},
    {"no FMA", {true, kLeaf1 & ~bit_FMA, true, kLeaf7, kXcr0}, IsaLevel::scalar},
    {"no SSE4.1", {true, kLeaf1 & ~bit_SSE4_1, true, kLeaf7, kXcr0}, IsaLevel::scalar},
    {"the OS saves no YMM state", {true, kLeaf1, true, kLeaf7, 0x3}, IsaLevel::scalar},
    {"the OS saves no XMM state", {true, kLeaf1, true, kLeaf7, kXcr0 & ~0x2ull}, IsaLevel::scalar},
    {"no leaf 7", {true, kLeaf1, false, kLeaf7, kXcr0}, IsaLevel::scalar},
    {"no AVX2", {true, kLeaf1, true, kLeaf7 & ~bit_AVX2, kXcr0}, IsaLevel::scalar},
    {"the OS saves only XMM and YMM", {true, kLeaf1, true, kLeaf7, 0x7}, IsaLevel::avx2},
    {"no opmask state", {true, kLeaf1, true, kLeaf7, kXcr0 & ~0x20ull}, IsaLevel::avx2},
    {"no ZMM0-15 upper state", {true, kLeaf1, true, kLeaf7, kXcr0 & ~0x40ull}, IsaLevel::avx2},
    {"no ZMM16-31 state", {true, kLeaf1, true, kLeaf7, kXcr0 & ~0x80ull}, IsaLevel::avx2},
    {"AVX-512F without BW and VL",
     {true, kLeaf1, true, kLeaf7 & ~(bit_AVX512BW | bit_AVX512VL), kXcr0},
     IsaLevel::avx2},
    {"no AVX-512F", {true, kLeaf1, true, kLeaf7 & ~bit_AVX512F, kXcr0}, IsaLevel::avx2},
    {"no AVX-512DQ", {true, kLeaf1, true, kLeaf7 & ~bit_AVX512DQ, kXcr0}, IsaLevel::avx2},
    {"no AVX-512BW", {true, kLeaf1, true, kLeaf7 & ~bit_AVX512BW, kXcr0}, IsaLevel::avx2},
    {"no AVX-512VL", {true, kLeaf1, true, kLeaf7 & ~bit_AVX512VL, kXcr0}, IsaLevel::avx2},
};

TEST(CpuFeatures, EachConditionOfTheChoiceMatters) {
  for (const Case& c : kCases)
    EXPECT_EQ(static_cast<int>(widest_isa(c.words)), static_cast<int>(c.expected)) << c.what;
}

}  // namespace
}  // namespace swath

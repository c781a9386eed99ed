// The hyperbolic kernels on every library variant: special values, NaNs and infinities bit for
// bit; within their bound of the true function (reference helper) near overflow, at large
// magnitudes, for tiny and subnormal inputs and where the algorithms change form; odd or even
// bit for bit; and the scalar path's bits on every path. Every binary32 input:
// exhaustive_own_functions_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/kernel_cases.h"
#include "support/test_support.h"
#include "support/typed_run.h"
#include "swath/engine.h"

namespace swath {
namespace {

using namespace test;  // the case-table helpers

const float kMax = std::numeric_limits<float>::max();

// The values at 0, +-1 limits, +-infinity and NaN, the domain edges, and where the function
// overflows or stays finite.
std::vector<CaseTable> tables() {
  return {
      {"SinhKernel",
       0,
       0,
       {exactly(0.0f, 0.0f), exactly(-0.0f, -0.0f), exactly(kInf, kInf), exactly(-kInf, -kInf),
        a_nan(kNaN), exactly(0x1p-25f, 0x1p-25f), bits(bits_of(-0x1p-149f), 0x80000001u),
        exactly(89.5f, kInf), exactly(-89.5f, -kInf)}},
      {"CoshKernel",
       0,
       0,
       {exactly(0.0f, 1.0f), exactly(-0.0f, 1.0f), exactly(kInf, kInf), exactly(-kInf, kInf),
        a_nan(kNaN), exactly(-89.5f, kInf)}},
      {"AsinhKernel",
       0,
       0,
       {exactly(0.0f, 0.0f), exactly(-0.0f, -0.0f), exactly(kInf, kInf), exactly(-kInf, -kInf),
        a_nan(kNaN), bits(bits_of(0x1p-149f), 1u)}},
      {"AcoshKernel",
       0,
       0,
       {exactly(1.0f, 0.0f), exactly(kInf, kInf), a_nan(0.99999994f), a_nan(0.0f), a_nan(-1.0f),
        a_nan(-kInf), a_nan(kNaN)}},
      {"AtanhKernel",
       0,
       0,
       {exactly(0.0f, 0.0f), exactly(-0.0f, -0.0f), exactly(1.0f, kInf), exactly(-1.0f, -kInf),
        a_nan(1.0000001f), a_nan(-1.5f), a_nan(kInf), a_nan(-kInf), a_nan(kNaN),
        exactly(0x1p-25f, 0x1p-25f)}},
  };
}

// Every float from `lo` to `hi` (same sign), at most `count` of them evenly spread.
std::vector<float> floats_between(float lo, float hi, uint32_t count) {
  std::vector<float> out;
  const uint32_t a = bits_of(lo), b = bits_of(hi);
  const uint32_t step = std::max<uint32_t>(1, (b - a) / count);
  for (uint32_t u = a; u <= b; u += step) out.push_back(float_of(u));
  return out;
}

void append(std::vector<float>& to, const std::vector<float>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// The inputs near overflow, at large and tiny magnitudes, and around every point where the
// kernels change form (polynomial or exponentials, log1p of the argument or of its fraction,
// ln|x| + ln 2), with both signs.
std::vector<float> hard_regions(const std::string& kernel) {
  std::vector<float> in;
  if (kernel == "SinhKernel" || kernel == "CoshKernel") {
    append(in, floats_between(87.9f, 89.5f, 300000));  // every float up to past overflow
    append(in, floats_between(0.9f, 1.6f, 100000));    // sinh: polynomial, then exponentials
  }
  if (kernel == "AsinhKernel" || kernel == "AcoshKernel") {
    append(in, floats_between(0x1p11f, 0x1p13f, 100000));  // ln|x| + ln 2 from 2^12
    append(in, floats_between(0x1p31f, kMax, 200000));
    for (float x : {0x1p64f - 0x1p40f, 0x1p64f, 0x1p100f, kMax, 1000.0f, 4096.0f, 8192.0f, 1e6f}) {
      in.push_back(x);
    }
  }
  if (kernel != "AcoshKernel") {
    append(in, floats_between(0x1p-149f, 0x1p-10f, 200000));  // subnormals and tiny |x|
    append(in, floats_between(0.25f, 1.0f, 60000));  // asinh and atanh: the argument passes 1
  } else {
    append(in, floats_between(1.0f, 4.0f, 60000));
  }
  const std::size_t positive = in.size();
  for (std::size_t i = 0; i < positive; ++i) in.push_back(-in[i]);
  return in;
}

class HyperbolicKernels : public VariantSuite {};

TEST_P(HyperbolicKernels, SpecialValuesBitForBit) {
  for (const CaseTable& table : tables()) expect_cases(variant(), table);
}

TEST_P(HyperbolicKernels, WithinTheirBoundWhereTheFormChanges) {
  const Variant& v = variant();
  for (const char* kernel :
       {"SinhKernel", "CoshKernel", "AsinhKernel", "AcoshKernel", "AtanhKernel"}) {
    ASSERT_EQ(find_kernel(kernel)->accuracy.cls, AccuracyClass::ulp) << kernel;
    check_class(v, kernel, 0, 0, hard_regions(kernel), 1 << 12);
  }
}

// f(-x) is -f(x) (Sinh, Asinh, Atanh) or f(x) (Cosh) bit for bit, on inputs of every kind.
TEST_P(HyperbolicKernels, OddAndEvenBitForBit) {
  const Variant& v = variant();
  const std::vector<uint32_t> bits = mixed_float_bits(20000, 41);
  const std::vector<uint64_t> in(bits.begin(), bits.end());
  std::vector<uint64_t> negated(in);
  for (uint64_t& x : negated) x ^= 0x80000000u;
  for (const auto& [kernel, signFlip] : {std::pair{"SinhKernel", 0x80000000u},
                                         {"CoshKernel", 0u},
                                         {"AsinhKernel", 0x80000000u},
                                         {"AtanhKernel", 0x80000000u}}) {
    const TypedRun run{kernel_named(kernel), {}};
    const std::vector<uint64_t> a = run.run(v, in, 0, 1 << 12), b = run.run(v, negated, 0, 7);
    for (std::size_t i = 0; i < in.size(); ++i) {
      if (is_nan_bits(static_cast<uint32_t>(a[i])) && is_nan_bits(static_cast<uint32_t>(b[i])))
        continue;
      ASSERT_EQ(b[i], a[i] ^ signFlip)
          << v.label << " " << kernel << " at " << describe_bits(static_cast<uint32_t>(in[i]));
    }
  }
}

// The same bits as the scalar library on every path, whatever the range partition: the kernels
// are single IEEE operations written once over the lane type. Inputs of every kind, plus every
// float near the points where the algorithms change form.
TEST_P(HyperbolicKernels, SameBitsAsTheScalarPath) {
  const Variant& v = variant();
  const Variant& scalar = library_variants()[0];
  std::vector<uint64_t> in;
  for (uint32_t u : mixed_float_bits(40000, 43)) in.push_back(u);
  for (float edge : {1.0f, 0x1p-12f, 0x1p12f, 88.0f, 89.4f, 0.5f, 2.0f}) {
    for (int d = -300; d <= 300; ++d) {
      in.push_back(bits_of(edge) + static_cast<uint32_t>(d));
      in.push_back((bits_of(edge) + static_cast<uint32_t>(d)) ^ 0x80000000u);
    }
  }
  for (const char* kernel :
       {"SinhKernel", "CoshKernel", "AsinhKernel", "AcoshKernel", "AtanhKernel"}) {
    const TypedRun run{kernel_named(kernel), {}};
    const std::vector<uint64_t> want = run.run(scalar, in, 0, 1 << 12);
    // Ranges of 77 and 117 elements: on AVX-512 four vectors at a time, then a tail (77) or three
    // lone vectors and a tail (117); on AVX2 pairs, then a lone vector and a tail (77).
    for (int32_t rangeSize : {77, 117}) {
      const std::vector<uint64_t> got = run.run(v, in, 0, rangeSize);
      for (std::size_t i = 0; i < in.size(); ++i) {
        if (is_nan_bits(static_cast<uint32_t>(want[i])) &&
            is_nan_bits(static_cast<uint32_t>(got[i])))
          continue;
        ASSERT_EQ(got[i], want[i]) << v.label << " " << kernel << " range " << rangeSize << " at "
                                   << describe_bits(static_cast<uint32_t>(in[i]));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, HyperbolicKernels, test::variant_indices(),
                         test::variant_test_name);

}  // namespace
}  // namespace swath

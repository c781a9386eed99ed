// The hyperbolic kernels on every library variant: special values, NaNs and infinities bit for
// bit; within their bound of the true function (reference helper) in the regions their own
// steps are for (near overflow, large magnitudes, tiny and subnormal inputs, large negative
// asinh); and odd or even bit for bit. Every binary32 input: exhaustive_hyperbolic_test.cpp.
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

// The inputs where SLEEF's hyperbolic functions alone fall short, and around where the
// kernels' own steps take over, with both signs.
std::vector<float> mended_regions(const std::string& kernel) {
  std::vector<float> in;
  if (kernel == "SinhKernel" || kernel == "CoshKernel") {
    append(in, floats_between(87.9f, 89.5f, 300000));  // every float: SLEEF overflows from 88.72
  }
  if (kernel == "AsinhKernel" || kernel == "AcoshKernel") {
    append(in, floats_between(0x1p31f, kMax, 200000));  // SLEEF's give infinity from 2^64
    for (float x : {0x1p64f - 0x1p40f, 0x1p64f, 0x1p100f, kMax, 1000.0f, 4096.0f, 8192.0f, 1e6f}) {
      in.push_back(x);
    }
  }
  if (kernel != "AcoshKernel") {
    append(in, floats_between(0x1p-149f, 0x1p-10f, 200000));  // subnormals and tiny |x|
    append(in, floats_between(0.5f, 1.0f, 20000));
  } else {
    append(in, floats_between(1.0f, 2.0f, 20000));
  }
  const std::size_t positive = in.size();
  for (std::size_t i = 0; i < positive; ++i) in.push_back(-in[i]);
  return in;
}

class HyperbolicKernels : public VariantSuite {};

TEST_P(HyperbolicKernels, SpecialValuesBitForBit) {
  for (const CaseTable& table : tables()) expect_cases(variant(), table);
}

TEST_P(HyperbolicKernels, WithinTheirBoundWhereSleefAloneFallsShort) {
  const Variant& v = variant();
  for (const char* kernel :
       {"SinhKernel", "CoshKernel", "AsinhKernel", "AcoshKernel", "AtanhKernel"}) {
    ASSERT_EQ(find_kernel(kernel)->accuracy.cls, AccuracyClass::ulp) << kernel;
    check_class(v, kernel, 0, 0, mended_regions(kernel), 1 << 12);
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

INSTANTIATE_TEST_SUITE_P(Variants, HyperbolicKernels, ::testing::Values(0, 1, 2),
                         test::variant_test_name);

}  // namespace
}  // namespace swath

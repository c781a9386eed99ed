// The hyperbolic kernels on every library variant: special values, NaNs and infinities bit for
// bit; within their bound of the true function (reference helper) in the regions their own
// steps are for (near overflow, large magnitudes, tiny and subnormal inputs, large negative
// asinh); and odd or even bit for bit. Every binary32 input: exhaustive_hyperbolic_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/float_kernel_checks.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

using test::bits_of;
using test::describe_bits;
using test::float_of;

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kMax = std::numeric_limits<float>::max();
constexpr uint32_t kAnyNaN = test::kAnyNaNBits;

// The values at 0, +-1 limits, +-infinity and NaN, the domain edges, and where the function
// overflows or stays finite.
const test::ExactCase kExact[] = {
    {"SinhKernel", 0.0f, 0u},
    {"SinhKernel", -0.0f, 0x80000000u},
    {"SinhKernel", kInf, bits_of(kInf)},
    {"SinhKernel", -kInf, bits_of(-kInf)},
    {"SinhKernel", kNaN, kAnyNaN},
    {"SinhKernel", 0x1p-25f, bits_of(0x1p-25f)},
    {"SinhKernel", -0x1p-149f, 0x80000001u},
    {"SinhKernel", 89.5f, bits_of(kInf)},
    {"SinhKernel", -89.5f, bits_of(-kInf)},
    {"CoshKernel", 0.0f, bits_of(1.0f)},
    {"CoshKernel", -0.0f, bits_of(1.0f)},
    {"CoshKernel", kInf, bits_of(kInf)},
    {"CoshKernel", -kInf, bits_of(kInf)},
    {"CoshKernel", kNaN, kAnyNaN},
    {"CoshKernel", -89.5f, bits_of(kInf)},
    {"AsinhKernel", 0.0f, 0u},
    {"AsinhKernel", -0.0f, 0x80000000u},
    {"AsinhKernel", kInf, bits_of(kInf)},
    {"AsinhKernel", -kInf, bits_of(-kInf)},
    {"AsinhKernel", kNaN, kAnyNaN},
    {"AsinhKernel", 0x1p-149f, 1u},
    {"AcoshKernel", 1.0f, 0u},
    {"AcoshKernel", kInf, bits_of(kInf)},
    {"AcoshKernel", 0.99999994f, kAnyNaN},
    {"AcoshKernel", 0.0f, kAnyNaN},
    {"AcoshKernel", -1.0f, kAnyNaN},
    {"AcoshKernel", -kInf, kAnyNaN},
    {"AcoshKernel", kNaN, kAnyNaN},
    {"AtanhKernel", 0.0f, 0u},
    {"AtanhKernel", -0.0f, 0x80000000u},
    {"AtanhKernel", 1.0f, bits_of(kInf)},
    {"AtanhKernel", -1.0f, bits_of(-kInf)},
    {"AtanhKernel", 1.0000001f, kAnyNaN},
    {"AtanhKernel", -1.5f, kAnyNaN},
    {"AtanhKernel", kInf, kAnyNaN},
    {"AtanhKernel", -kInf, kAnyNaN},
    {"AtanhKernel", kNaN, kAnyNaN},
    {"AtanhKernel", 0x1p-25f, bits_of(0x1p-25f)},
};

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

class HyperbolicKernels : public ::testing::TestWithParam<int> {
 protected:
  const test::Variant& variant() {
    return test::library_variants().at(static_cast<std::size_t>(GetParam()));
  }
};

TEST_P(HyperbolicKernels, SpecialValuesBitForBit) {
  const test::Variant& v = variant();
  if (!v.available) GTEST_SKIP() << v.label << ": " << v.whyNot;
  test::expect_exact_cases(v, kExact);
}

TEST_P(HyperbolicKernels, WithinTheirBoundWhereSleefAloneFallsShort) {
  const test::Variant& v = variant();
  if (!v.available) GTEST_SKIP() << v.label << ": " << v.whyNot;
  for (const char* kernel :
       {"SinhKernel", "CoshKernel", "AsinhKernel", "AcoshKernel", "AtanhKernel"}) {
    ASSERT_EQ(find_kernel(kernel)->accuracy.cls, AccuracyClass::ulp) << kernel;
    test::expect_within_bound(v, kernel, mended_regions(kernel), 1 << 12);
  }
}

// f(-x) is -f(x) (Sinh, Asinh, Atanh) or f(x) (Cosh) bit for bit, on inputs of every kind.
TEST_P(HyperbolicKernels, OddAndEvenBitForBit) {
  const test::Variant& v = variant();
  if (!v.available) GTEST_SKIP() << v.label << ": " << v.whyNot;
  const std::vector<float> in = test::mixed_floats(20000, 41);
  std::vector<float> negated(in);
  for (float& x : negated) x = -x;
  for (const auto& [kernel, signFlip] : {std::pair{"SinhKernel", 0x80000000u},
                                         {"CoshKernel", 0u},
                                         {"AsinhKernel", 0x80000000u},
                                         {"AtanhKernel", 0x80000000u}}) {
    const std::vector<float> a = test::run_unary(v, kernel, in, 1 << 12),
                             b = test::run_unary(v, kernel, negated, 7);
    for (std::size_t i = 0; i < in.size(); ++i) {
      if (std::isnan(a[i]) && std::isnan(b[i])) continue;
      ASSERT_EQ(bits_of(b[i]), bits_of(a[i]) ^ signFlip)
          << v.label << " " << kernel << " at " << describe_bits(bits_of(in[i]));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, HyperbolicKernels, ::testing::Values(0, 1, 2),
                         test::variant_test_name);

}  // namespace
}  // namespace swath

// The trigonometric kernels on every library variant: their special values bit for bit, and
// within their bound of the true function (reference helper) on huge arguments, next to
// multiples of pi/2, at and around +-1 for the inverses, and on a sweep across the whole range.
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
constexpr uint32_t kHalfPi = 0x3FC90FDBu;  // 1.5707964
constexpr uint32_t kPi = 0x40490FDBu;      // 3.1415927

const char* const kKernels[] = {"SinKernel",  "CosKernel",  "TanKernel",
                                "AsinKernel", "AcosKernel", "AtanKernel"};

// Sin, Cos and Tan give the default quiet NaN for every NaN and infinity, whatever its sign and
// payload; the payloads below are a negative quiet NaN with a payload and a signalling NaN.
constexpr uint32_t kDefaultNaN = 0x7FC00000u;
constexpr uint32_t kOtherNaNs[] = {0xFFC12345u, 0x7F800001u};

std::vector<Case> own_nans() {
  std::vector<Case> cases = {bits(bits_of(kInf), kDefaultNaN), bits(bits_of(-kInf), kDefaultNaN),
                             bits(bits_of(kNaN), kDefaultNaN)};
  for (uint32_t nan : kOtherNaNs) cases.push_back(bits(nan, kDefaultNaN));
  return cases;
}

std::vector<Case> with(std::vector<Case> cases, const std::vector<Case>& more) {
  cases.insert(cases.end(), more.begin(), more.end());
  return cases;
}

std::vector<CaseTable> tables() {
  return {
      {"SinKernel", 0, 0,
       with(own_nans(), {exactly(-0.0f, -0.0f), exactly(0.0f, 0.0f), exactly(1e-30f, 1e-30f),
                         exactly(-0x1p-149f, -0x1p-149f)})},
      {"CosKernel", 0, 0, with(own_nans(), {exactly(0.0f, 1.0f), exactly(-0.0f, 1.0f)})},
      {"TanKernel", 0, 0,
       with(own_nans(), {exactly(-0.0f, -0.0f), exactly(0.0f, 0.0f), exactly(-1e-30f, -1e-30f)})},
      {"AsinKernel",
       0,
       0,
       {a_nan(kNaN), exactly(-0.0f, -0.0f), bits(bits_of(1.0f), kHalfPi),
        bits(bits_of(-1.0f), kHalfPi | 0x80000000u), a_nan(1.0000001f), a_nan(-1.0000001f),
        a_nan(-kInf)}},
      {"AcosKernel",
       0,
       0,
       {a_nan(kNaN), exactly(1.0f, 0.0f), bits(bits_of(-1.0f), kPi), bits(bits_of(0.0f), kHalfPi),
        bits(bits_of(-0.0f), kHalfPi), a_nan(1.0000001f), a_nan(-2.0f), a_nan(kInf)}},
      {"AtanKernel",
       0,
       0,
       {a_nan(kNaN), bits(bits_of(kInf), kHalfPi), bits(bits_of(-kInf), kHalfPi | 0x80000000u),
        exactly(-0.0f, -0.0f)}},
  };
}

// The floats nearest k * pi/2 and their two neighbours on each side, for small and large k.
std::vector<float> near_multiples_of_half_pi() {
  std::vector<float> out;
  for (double k : {1.0, 2.0, 3.0, 4.0, 5.0, 7.0, 16.0, 100.0, 1000.0, 12345.0, 1e5, 1e6, 1e7}) {
    for (double sign : {1.0, -1.0}) {
      const uint32_t u = bits_of(static_cast<float>(sign * k * M_PI / 2));
      for (uint32_t d = 0; d <= 4; ++d) out.push_back(float_of(u - 2 + d));
    }
  }
  return out;
}

// Every 65521st bit pattern (a prime stride, so every exponent and many mantissas appear).
std::vector<float> sweep_of_the_whole_range() {
  std::vector<float> out;
  for (uint64_t u = 0; u < (uint64_t{1} << 32); u += 65521)
    out.push_back(float_of(static_cast<uint32_t>(u)));
  return out;
}

std::vector<float> bounded_inputs(const std::string& kernel) {
  std::vector<float> in = sweep_of_the_whole_range();
  if (kernel == "AsinKernel" || kernel == "AcosKernel") {
    for (float x : {1.0f, 0.99999994f, 0.9999999f, 0.999f, 0.5f, 1e-20f, 1.0000001f, 2.0f}) {
      in.push_back(x);
      in.push_back(-x);
    }
  } else {
    for (float x : {1e30f, kMax, 0x1p100f, 1e10f, 123456.79f, 0x1p24f, 1e-30f, 1e-45f}) {
      in.push_back(x);
      in.push_back(-x);
    }
    const std::vector<float> near = near_multiples_of_half_pi();
    in.insert(in.end(), near.begin(), near.end());
  }
  return in;
}

class TrigKernels : public VariantSuite {};

TEST_P(TrigKernels, SpecialValuesBitForBit) {
  for (const CaseTable& table : tables()) expect_cases(variant(), table);
}

TEST_P(TrigKernels, WithinTheirBoundOfTheTrueFunction) {
  const Variant& v = variant();
  for (const char* kernel : kKernels) {
    ASSERT_EQ(find_kernel(kernel)->accuracy.boundUlp, 3.5) << kernel;
    const std::vector<float> in = bounded_inputs(kernel);
    check_class(v, kernel, 0, 0, in, static_cast<int32_t>(in.size()));
    check_class(v, kernel, 0, 0, in, 13);
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, TrigKernels, ::testing::Values(0, 1, 2),
                         test::variant_test_name);

}  // namespace
}  // namespace swath

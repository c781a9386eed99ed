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
constexpr uint32_t kQuietNaN = 0x7FC00000u;
constexpr uint32_t kNegativeSignalingNaN = 0xFFA00001u;
constexpr uint32_t kQuiet = 0x00400000u;  // the bit that makes a NaN quiet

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
      // Ours: a NaN input quieted, payload kept (its sign too but for Acos); beyond +-1 the
      // quiet NaN without payload, with the sign of x for Asin, none for Acos; tiny and
      // subnormal inputs give themselves (Asin, Atan).
      {"AsinKernel",
       0,
       0,
       {bits(kQuietNaN, kQuietNaN), bits(kNegativeSignalingNaN, kNegativeSignalingNaN | kQuiet),
        exactly(-0.0f, -0.0f), exactly(0.0f, 0.0f), bits(bits_of(1.0f), kHalfPi),
        bits(bits_of(-1.0f), kHalfPi | 0x80000000u), bits(bits_of(1.0000001f), kQuietNaN),
        bits(bits_of(-1.0000001f), kQuietNaN | 0x80000000u),
        bits(bits_of(-kInf), kQuietNaN | 0x80000000u), bits(0x80000001u, 0x80000001u),
        exactly(0x1p-13f, 0x1p-13f)}},
      {"AcosKernel",
       0,
       0,
       {bits(kQuietNaN, kQuietNaN), bits(kNegativeSignalingNaN, 0x7FE00001u), exactly(1.0f, 0.0f),
        bits(bits_of(-1.0f), kPi), bits(bits_of(0.0f), kHalfPi), bits(bits_of(-0.0f), kHalfPi),
        bits(0x80000001u, kHalfPi), bits(bits_of(1.0000001f), kQuietNaN),
        bits(bits_of(-2.0f), kQuietNaN), bits(bits_of(kInf), kQuietNaN),
        bits(bits_of(-kInf), kQuietNaN)}},
      {"AtanKernel",
       0,
       0,
       {bits(kQuietNaN, kQuietNaN), bits(kNegativeSignalingNaN, kNegativeSignalingNaN | kQuiet),
        bits(bits_of(kInf), kHalfPi), bits(bits_of(-kInf), kHalfPi | 0x80000000u),
        bits(bits_of(kMax), kHalfPi), exactly(-0.0f, -0.0f), exactly(0.0f, 0.0f),
        bits(0x80000001u, 0x80000001u), exactly(0x1p-13f, 0x1p-13f)}},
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
    // Around 1/2, where the half-angle form takes over, and around 1.
    for (float x : {1.0f, 0.99999994f, 0.9999999f, 0.999f, 0.5f, 0.49999997f, 0.50000006f, 1e-20f,
                    1.0000001f, 2.0f}) {
      in.push_back(x);
      in.push_back(-x);
    }
  } else {
    // Atan: around 1, where the reciprocal takes over; the others: huge arguments.
    for (float x : {1.0f, 0.99999994f, 1.0000001f}) {
      in.push_back(x);
      in.push_back(-x);
    }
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

INSTANTIATE_TEST_SUITE_P(Variants, TrigKernels, test::variant_indices(), test::variant_test_name);

}  // namespace
}  // namespace swath

// The exponential and logarithmic kernels on every library variant the CPU can run: tables of
// the cases that matter (each result also judged by its class), the series thresholds of Log1p
// and Expm1 bit for bit, and the SLEEF kernels within their bound over the whole binary32 range
// and densely where exp overflows and underflows.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/kernel_cases.h"
#include "support/test_support.h"
#include "support/typed_run.h"
#include "swath/engine.h"

namespace swath {
namespace {

using namespace test;  // the case-table helpers

constexpr uint32_t kNegativeQuietNaN = 0xFFC00000u;

std::vector<CaseTable> tables() {
  const std::vector<Case> logarithm_specials = {
      exactly(0.0f, -kInf),  exactly(-0.0f, -kInf), a_nan(-1.0f),          a_nan(-kInf),
      a_nan(-1e-45f),        a_nan(kNaN),           exactly(kInf, kInf),   exactly(1.0f, 0.0f),
      in_class(0x00000001u), in_class(0x007FFFFFu), in_class(0x7F7FFFFFu), in_class(0x3F7FFFFFu),
      in_class(0x3F800001u)};
  CaseTable log{"LogKernel", 0, 0, logarithm_specials};
  log.cases.push_back(about(float_of(0x00000001u), -103.27893f));
  // ln 2 correctly rounded: Softplus(0) is this value.
  log.cases.push_back(bits(0x40000000u, 0x3F317218u));
  CaseTable log2{"Log2Kernel", 0, 0, logarithm_specials};
  // Exact powers of two give exactly their exponent, subnormal ones included.
  for (int k = -149; k <= 127; ++k) {
    log2.cases.push_back(exactly(std::ldexp(1.0f, k), static_cast<float>(k)));
  }
  CaseTable log10{"Log10Kernel", 0, 0, logarithm_specials};
  log10.cases.push_back(about(10.0f, 1.0f));
  log10.cases.push_back(about(1e-30f, -30.0f));

  return {
      log,
      log2,
      log10,
      {"ExpKernel",
       0,
       0,
       {exactly(0.0f, 1.0f), exactly(-0.0f, 1.0f), exactly(-kInf, 0.0f), exactly(kInf, kInf),
        a_nan(kNaN),
        // The largest finite result, correctly rounded, and overflow from the next float on.
        bits(0x42B17217u, 0x7F7FFF84u), bits(0x42B17218u, 0x7F800000u), exactly(100.0f, kInf),
        // Exactly +0 below -104 (the bound alone would allow the smallest subnormal).
        bits(0xC2D00001u, 0x00000000u), exactly(-104.0001f, 0.0f), exactly(-1000.0f, 0.0f),
        // 1e-5 (Expm1's threshold) and arguments so small that e^y rounds to 1 (Erf's zeros).
        bits(0x3727C5ACu, 0x3F800054u), bits(0x2A800000u, 0x3F800000u),
        bits(0xAA800000u, 0x3F800000u), in_class(0xC2AE0000u) /* -87 */,
        in_class(0xC2C80000u) /* -100, subnormal */, about(1.0f, 2.7182817f)}},
      {"Log1pKernel",
       0,
       0,
       {bits(0xBF800000u, kNegativeQuietNaN), bits(0xC0000000u, kNegativeQuietNaN),
        bits(0xFF800000u, kNegativeQuietNaN), bits(0xBF800001u, kNegativeQuietNaN),
        about(float_of(0xBF7FFFFFu), -16.635532f), exactly(0.0f, 0.0f), exactly(-0.0f, -0.0f),
        bits(0x00000001u, 0x00000001u), bits(0x807FFFFFu, 0x807FFFFFu), a_nan(kNaN),
        exactly(kInf, kInf), about(1.0f, 0.6931472f),
        // The series just below 1e-4 (either sign); 1 + x rounded first at 1e-4 itself.
        bits(0x38D1B716u, 0x38D1B467u), bits(0xB8D1B716u, 0xB8D1B9C4u),
        about(float_of(0x38D1B717u), 1.0001159e-4f), in_class(0xB8D1B717u)}},
      {"Expm1Kernel",
       0,
       0,
       {exactly(0.0f, 0.0f), exactly(-0.0f, -0.0f), bits(0x00000001u, 0x00000001u),
        bits(0x807FFFFFu, 0x807FFFFFu), exactly(-kInf, -1.0f), exactly(-17.5f, -1.0f),
        exactly(-1e30f, -1.0f), exactly(kInf, kInf), bits(0x42B17218u, 0x7F800000u),
        exactly(1000.0f, kInf), a_nan(kNaN), about(1.0f, 1.7182817f),
        // The series just below 1e-5 (either sign); exp(x) - 1 at 1e-5 itself.
        bits(0x3727C5ABu, 0x3727C5E2u), bits(0xB727C5ABu, 0xB727C574u),
        bits(0x3727C5ACu, 0x37280000u), in_class(0xB727C5ACu)}},
  };
}

class ExpLogKernels : public test::VariantSuite {};

TEST_P(ExpLogKernels, CaseTables) {
  for (const CaseTable& table : tables()) test::expect_cases(variant(), table);
}

// The floats `count` units either side of `center`, both signs where `bothSigns`.
std::vector<uint32_t> around(uint32_t center, uint32_t count, bool bothSigns) {
  std::vector<uint32_t> out;
  for (uint32_t u = center - count; u <= center + count; ++u) {
    out.push_back(u);
    if (bothSigns) out.push_back(u ^ 0x80000000u);
  }
  return out;
}

// Log1p's and Expm1's branches switch per lane at the thresholds and at -1; the steps check
// holds each result to the branch its input takes.
TEST_P(ExpLogKernels, SeriesThresholdNeighbourhoods) {
  const test::Variant& v = variant();
  test::check_class(v, "Log1pKernel", 0, 0, around(0x38D1B717u, 500, true));
  test::check_class(v, "Log1pKernel", 0, 0, around(0xBF800000u, 500, false));
  test::check_class(v, "Expm1Kernel", 0, 0, around(0x3727C5ACu, 500, true));
  test::check_class(v, "Expm1Kernel", 0, 0, around(0xC18AA000u, 500, false));  // -17.33
}

// Every float whose bits are a multiple of 65537, and the neighbourhoods where exp overflows,
// turns subnormal and underflows to zero.
TEST_P(ExpLogKernels, SleefKernelsWithinTheirBound) {
  const test::Variant& v = variant();
  std::vector<uint32_t> spread(65536);
  for (uint32_t i = 0; i < spread.size(); ++i) spread[i] = i * 65537u;
  for (const char* kernel : {"LogKernel", "Log2Kernel", "Log10Kernel", "ExpKernel"}) {
    SCOPED_TRACE(kernel);
    test::check_class(v, kernel, 0, 0, spread);
  }
  for (uint32_t edge : {0x42B17218u /* overflow */, 0xC2AEAC50u /* -87.34 */,
                        0xC2CFF1B5u /* -103.97 */, 0xC2D00000u /* -104 */}) {
    test::check_class(v, "ExpKernel", 0, 0, around(edge, 2000, false));
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, ExpLogKernels, test::variant_indices(), test::variant_test_name);

}  // namespace
}  // namespace swath

// The activation kernels and the error function on every library variant the CPU can run:
// tables of the cases that matter (NaN inputs and parameters, signed zeros, infinities, the
// jumps and thresholds), each result also judged by its class, and the kernels that call SLEEF
// held to their steps over mixed inputs and every parameter set.
#include <gtest/gtest.h>

#include <vector>

#include "support/kernel_cases.h"
#include "support/test_support.h"
#include "support/typed_run.h"
#include "swath/engine.h"

namespace swath {
namespace {

using namespace test;  // the case-table helpers

constexpr float kSeluAlpha = 1.6732632f, kSeluGamma = 1.050701f;

std::vector<CaseTable> tables() {
  return {
      // The sign factor of a zero or NaN is +0; tiny inputs give t = 1 and p = 1, so a zero.
      {"ErfKernel",
       0,
       0,
       {exactly(0.0f, 0.0f), exactly(-0.0f, 0.0f), a_nan(kNaN), exactly(kInf, 1.0f),
        exactly(-kInf, -1.0f), bits(0x34435D92u, 0x00000000u), bits(0xB4435D92u, 0x80000000u),
        bits(0x00000001u, 0x00000000u), about(float_of(0x34435D93u), 3.5762787e-7f),
        about(0.5f, 0.5205002f), about(1.0f, 0.8427007f), about(3.0f, 0.9999779f),
        about(-1.0f, -0.8427007f), bits(0x407AD971u, 0x3F800000u), bits(0xC07AD971u, 0xBF800000u),
        exactly(10.0f, 1.0f), in_class(0x407AD970u)}},
      {"GeluKernel",
       0,
       0,
       {exactly(0.0f, 0.0f), exactly(-0.0f, -0.0f), a_nan(kNaN), exactly(kInf, kInf), a_nan(-kInf),
        about(1.0f, 0.8413447f), about(-1.0f, -0.1586553f), exactly(-5.6f, -0.0f),
        exactly(-100.0f, -0.0f), exactly(5.35f, 5.35f), exactly(100.0f, 100.0f),
        in_class(0xC0B16873u) /* -5.544 */, in_class(0x40AB1DE7u) /* 5.3474 */}},
      // exp(-|x|) drops below half an ulp of 1 past -16.6355: +0, then the log of the float
      // after 1, ln(1 + 2^-23) correctly rounded (0x33FFFFFF; 2^-23 itself, one above, is
      // as far within the bound).
      {"SoftplusKernel",
       0,
       0,
       {bits(0x00000000u, 0x3F317218u), a_nan(kNaN), exactly(kInf, kInf), exactly(-kInf, 0.0f),
        bits(0xC1851592u, 0x00000000u), exactly(-100.0f, 0.0f), bits(0xC1851591u, 0x33FFFFFFu),
        exactly(16.0f, 16.0f), exactly(100.0f, 100.0f), exactly(1e30f, 1e30f),
        in_class(0xBF800000u), in_class(0x3F800000u)}},
      {"HardSwishKernel",
       0,
       0,
       {exactly(3.0f, 3.0f), exactly(4.0f, 4.0f), exactly(-3.0f, -0.0f), exactly(-4.0f, -0.0f),
        exactly(-0.0f, -0.0f), exactly(0.0f, 0.0f), a_nan(kNaN), exactly(kInf, kInf),
        // -1: 0.5 - 0.16666667 is a tie between two floats, rounded to the even one.
        a_nan(-kInf), bits(0x3F800000u, 0x3F2AAAABu), bits(0xBF800000u, 0xBEAAAAAAu)}},
      {"HardSigmoidKernel",
       0.2f,
       0.5f,
       {exactly(kNaN, 1.0f), bits(0xBF800000u, 0x3E99999Au), bits(0x3F800000u, 0x3F333333u),
        exactly(-10.0f, 0.0f), exactly(10.0f, 1.0f), exactly(-0.0f, 0.5f), exactly(-kInf, 0.0f),
        exactly(kInf, 1.0f)}},
      {"HardSigmoidKernel", kNaN, 0.5f, {exactly(0.0f, 1.0f), exactly(-5.0f, 1.0f)}},
      {"HardSigmoidKernel", 0.2f, kNaN, {exactly(0.0f, 1.0f), exactly(-5.0f, 1.0f)}},
      {"HardSigmoidKernel",
       0.0f,
       0.5f,
       {exactly(kInf, 1.0f), exactly(-kInf, 1.0f), exactly(3.0f, 0.5f)}},
      // A -0 sum is clamped to +0, never -0.
      {"HardSigmoidKernel", 1.0f, -0.0f, {exactly(-0.0f, 0.0f), exactly(-2.0f, 0.0f)}},
      {"CeluKernel",
       1.0f,
       0,
       {exactly(kNaN, 0.0f), exactly(0.0f, 0.0f), exactly(-0.0f, 0.0f), exactly(kInf, kInf),
        exactly(-kInf, -1.0f), about(-1.0f, -0.6321205f), exactly(2.5f, 2.5f)}},
      {"CeluKernel", 2.0f, 0, {exactly(-kInf, -2.0f), about(-2.0f, -1.2642411f)}},
      // alpha 0: max(x, 0) for every x.
      {"CeluKernel",
       0.0f,
       0,
       {exactly(2.0f, 2.0f), exactly(-3.0f, 0.0f), exactly(kNaN, 0.0f), exactly(-0.0f, 0.0f),
        exactly(kInf, kInf), exactly(-kInf, 0.0f)}},
      {"CeluKernel", kNaN, 0, {exactly(1.0f, 1.0f), exactly(-1.0f, 0.0f)}},
      {"ThresholdedReluKernel",
       1.0f,
       0,
       {exactly(1.0f, 0.0f), exactly(2.0f, 2.0f), exactly(kNaN, 0.0f), exactly(0.5f, 0.0f),
        exactly(kInf, kInf), exactly(-kInf, 0.0f), bits(0x3F800001u, 0x3F800001u)}},
      {"ThresholdedReluKernel", kNaN, 0, {exactly(5.0f, 0.0f), exactly(-5.0f, 0.0f)}},
      {"ThresholdedReluKernel",
       -1.0f,
       0,
       {exactly(-2.0f, 0.0f), exactly(-0.5f, -0.5f), exactly(-0.0f, -0.0f), exactly(-1.0f, 0.0f)}},
      {"SeluKernel",
       kSeluAlpha,
       kSeluGamma,
       {a_nan(kNaN), exactly(0.0f, 0.0f), exactly(-0.0f, 0.0f),
        exactly(-kInf, kSeluGamma * -kSeluAlpha), about(-1.0f, -1.1113306f),
        exactly(1.0f, kSeluGamma), exactly(kInf, kInf)}},
      {"SeluKernel", kNaN, kSeluGamma, {a_nan(-1.0f), exactly(1.0f, kSeluGamma)}},
      {"SeluKernel", kSeluAlpha, kNaN, {a_nan(-1.0f), a_nan(1.0f)}},
      {"SoftsignKernel",
       0,
       0,
       {a_nan(kInf), a_nan(-kInf), a_nan(kNaN), exactly(0.0f, 0.0f), exactly(-0.0f, -0.0f),
        bits(0x00000001u, 0x00000001u), bits(0x807FFFFFu, 0x807FFFFFu), exactly(1.0f, 0.5f),
        exactly(-3.0f, -0.75f)}},
      // A NaN input is passed through, bits and all.
      {"EluKernel",
       1.0f,
       0,
       {bits(0x7FC12345u, 0x7FC12345u), bits(0xFFC00001u, 0xFFC00001u), exactly(0.0f, 0.0f),
        exactly(-0.0f, 0.0f), exactly(-kInf, -1.0f), about(-1.0f, -0.6321205f), exactly(2.0f, 2.0f),
        exactly(kInf, kInf)}},
      {"EluKernel", 2.0f, 0, {exactly(-kInf, -2.0f)}},
      {"EluKernel", kNaN, 0, {a_nan(-1.0f), exactly(1.0f, 1.0f)}},
  };
}

class ActivationKernels : public test::VariantSuite {};

TEST_P(ActivationKernels, CaseTables) {
  for (const CaseTable& table : tables()) test::expect_cases(variant(), table);
}

// Mixed inputs (every special value in random lanes) through the kernels that call SLEEF, with
// ordinary, NaN, infinite, negative and zero parameters: each result is what the steps give for
// SLEEF values within their bounds.
TEST_P(ActivationKernels, SleefCallersFollowTheirSteps) {
  const test::Variant& v = variant();
  const std::vector<uint32_t> in = test::mixed_float_bits(3001, 5);
  const float params[][2] = {{kSeluAlpha, kSeluGamma},
                             {1.0f, 1.0f},
                             {kNaN, 2.0f},
                             {-1.5f, kNaN},
                             {kInf, -kInf},
                             {0.0f, -0.0f}};
  for (const char* kernel :
       {"SoftplusKernel", "GeluKernel", "ErfKernel", "CeluKernel", "SeluKernel", "EluKernel"}) {
    for (const auto& p : params) {
      SCOPED_TRACE(testing::Message() << kernel << "(" << p[0] << ", " << p[1] << ")");
      test::check_class(v, kernel, p[0], p[1], in);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, ActivationKernels, test::variant_indices(),
                         test::variant_test_name);

}  // namespace
}  // namespace swath

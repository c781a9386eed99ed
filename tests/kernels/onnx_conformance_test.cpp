// ONNX's node-test vectors for the operators the float kernels implement: bit for bit for the
// exact kernels (the vectors hold exact results), within ONNX's own tolerance for the kernels
// that approximate a function.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/kernel_cases.h"
#include "support/onnx_vectors.h"
#include "support/test_support.h"
#include "support/typed_run.h"
#include "swath/engine.h"

namespace swath {
namespace {

// Where a scalar field comes from: a fixed value, or the one-element file of a test's input.
struct Param {
  const char* file = nullptr;  // "input_1.bin", or null for `value`
  float value = 0.0f;
};

struct OnnxCase {
  const char* test;
  const char* kernel;
  Param p0, p1;
};

constexpr float kLowest = std::numeric_limits<float>::lowest();
constexpr float kMax = std::numeric_limits<float>::max();

// Clip's absent bounds are ONNX's defaults, the extremes of float; Shrink's fields are
// bias then threshold (ONNX's lambd).
const OnnxCase kCases[] = {
    {"test_abs", "AbsKernel", {}, {}},
    {"test_ceil", "CeilKernel", {}, {}},
    {"test_ceil_example", "CeilKernel", {}, {}},
    {"test_clip", "ClipKernel", {"input_1.bin"}, {"input_2.bin"}},
    {"test_clip_default_inbounds", "ClipKernel", {nullptr, kLowest}, {nullptr, kMax}},
    {"test_clip_default_max", "ClipKernel", {nullptr, kLowest}, {"input_1.bin"}},
    {"test_clip_default_min", "ClipKernel", {"input_1.bin"}, {nullptr, kMax}},
    {"test_clip_example", "ClipKernel", {"input_1.bin"}, {"input_2.bin"}},
    {"test_clip_inbounds", "ClipKernel", {"input_1.bin"}, {"input_2.bin"}},
    {"test_clip_min_greater_than_max", "ClipKernel", {"input_1.bin"}, {"input_2.bin"}},
    {"test_clip_outbounds", "ClipKernel", {"input_1.bin"}, {"input_2.bin"}},
    {"test_clip_splitbounds", "ClipKernel", {"input_1.bin"}, {"input_2.bin"}},
    {"test_floor", "FloorKernel", {}, {}},
    {"test_floor_example", "FloorKernel", {}, {}},
    {"test_neg", "NegKernel", {}, {}},
    {"test_neg_example", "NegKernel", {}, {}},
    {"test_reciprocal", "ReciprocalKernel", {}, {}},
    {"test_reciprocal_example", "ReciprocalKernel", {}, {}},
    {"test_round", "RoundKernel", {}, {}},
    {"test_shrink_hard", "ShrinkKernel", {nullptr, 0.0f}, {nullptr, 1.5f}},
    {"test_shrink_soft", "ShrinkKernel", {nullptr, 1.5f}, {nullptr, 1.5f}},
    {"test_sign", "SignKernel", {}, {}},
    {"test_sqrt", "SqrtKernel", {}, {}},
    {"test_sqrt_example", "SqrtKernel", {}, {}},
};

// Operator tests whose outputs are rounded values of a function, with the kernel that
// computes it.
const OnnxCase kApproximateCases[] = {
    {"test_sin", "SinKernel", {}, {}},     {"test_sin_example", "SinKernel", {}, {}},
    {"test_cos", "CosKernel", {}, {}},     {"test_cos_example", "CosKernel", {}, {}},
    {"test_tan", "TanKernel", {}, {}},     {"test_tan_example", "TanKernel", {}, {}},
    {"test_asin", "AsinKernel", {}, {}},   {"test_asin_example", "AsinKernel", {}, {}},
    {"test_acos", "AcosKernel", {}, {}},   {"test_acos_example", "AcosKernel", {}, {}},
    {"test_atan", "AtanKernel", {}, {}},   {"test_atan_example", "AtanKernel", {}, {}},
    {"test_sinh", "SinhKernel", {}, {}},   {"test_sinh_example", "SinhKernel", {}, {}},
    {"test_cosh", "CoshKernel", {}, {}},   {"test_cosh_example", "CoshKernel", {}, {}},
    {"test_asinh", "AsinhKernel", {}, {}}, {"test_asinh_example", "AsinhKernel", {}, {}},
    {"test_acosh", "AcoshKernel", {}, {}}, {"test_acosh_example", "AcoshKernel", {}, {}},
    {"test_atanh", "AtanhKernel", {}, {}}, {"test_atanh_example", "AtanhKernel", {}, {}},
};

// A float element's bits, as TypedRun reads and writes elements.
uint32_t f32(uint64_t element) { return static_cast<uint32_t>(element); }

// A test's input and expected output, and the kernel's output for that input on `v` (in
// ranges of 16 elements, so the vectors cross block and tail paths).
struct OnnxRun {
  std::vector<uint64_t> in, expected, out;
};

OnnxRun run_case(const test::Variant& v, const OnnxCase& c) {
  const std::string dir = test::onnx_test_dir(c.test);
  OnnxRun run{test::read_elements(dir + "input_0.bin", 4),
              test::read_elements(dir + "output_0.bin", 4),
              {}};
  if (run.in.empty() || run.in.size() != run.expected.size()) {
    ADD_FAILURE() << c.test << ": " << run.in.size() << " inputs, " << run.expected.size()
                  << " expected outputs";
    return {};
  }
  const auto param = [&](const Param& p) {
    if (!p.file) return p.value;
    const std::vector<uint64_t> one = test::read_elements(dir + p.file, 4);
    EXPECT_EQ(one.size(), 1u);
    return one.empty() ? 0.0f : test::float_of(f32(one[0]));
  };
  const test::TypedRun typed{test::kernel_named(c.kernel),
                             test::float_params(c.kernel, param(c.p0), param(c.p1))};
  run.out = typed.run(v, run.in, 0, 16);
  return run;
}

class OnnxConformance : public test::VariantSuite {};

TEST_P(OnnxConformance, ArithmeticVectorsMatchBitForBit) {
  const test::Variant& v = variant();
  for (const OnnxCase& c : kCases) {
    SCOPED_TRACE(c.test);
    const OnnxRun run = run_case(v, c);
    for (std::size_t i = 0; i < run.in.size(); ++i) {
      EXPECT_EQ(test::hex_of(run.out[i], 4), test::hex_of(run.expected[i], 4))
          << c.kernel << " element " << i << ", input " << test::describe_bits(f32(run.in[i]));
    }
  }
}

// ONNX's default rule for these tests: |actual - expected| <= 1e-7 + 1e-3 * |expected|.
TEST_P(OnnxConformance, FunctionVectorsWithinOnnxTolerance) {
  const test::Variant& v = variant();
  for (const OnnxCase& c : kApproximateCases) {
    SCOPED_TRACE(c.test);
    const OnnxRun run = run_case(v, c);
    for (std::size_t i = 0; i < run.in.size(); ++i) {
      const double y = test::float_of(f32(run.out[i])), want = test::float_of(f32(run.expected[i]));
      const bool ok =
          std::isnan(want) ? std::isnan(y) : std::fabs(y - want) <= 1e-7 + 1e-3 * std::fabs(want);
      EXPECT_TRUE(ok) << c.kernel << " element " << i << ", input "
                      << test::describe_bits(f32(run.in[i])) << ": "
                      << test::describe_bits(f32(run.out[i])) << ", want "
                      << test::describe_bits(f32(run.expected[i]));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, OnnxConformance, test::variant_indices(),
                         test::variant_test_name);

}  // namespace
}  // namespace swath

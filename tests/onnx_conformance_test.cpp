// ONNX's node-test vectors for the operators the float arithmetic kernels implement, compared
// bit for bit: every one of these kernels is exact, and the vectors hold exact results.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

// Loads a file as raw 32-bit patterns, not floats, so that the later comparison sees signed zeros
// and NaN payloads. An unreadable file records a failure and yields an empty vector, which the
// caller must check for.
std::vector<uint32_t> read_floats(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file.good()) << "cannot read " << path;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size() % 4, 0u) << path;
  std::vector<uint32_t> out(bytes.size() / 4);
  // Copies only whole elements: a 10-byte file fails the check above, then gives 2 elements from
  // its first 8 bytes.
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

// Where a scalar field comes from: a fixed value, or the one-element file of a test's input.
struct Param {
  // When set, the file wins and `value` is ignored; `{}` means a fixed 0.0f.
  const char* file = nullptr;  // "input_1.bin", or null for `value`
  float value = 0.0f;
};

// p0 and p1 fill the job's two scalar fields in that order, so a row must list them as its kernel
// reads them.
struct OnnxCase {
  const char* test;
  const char* kernel;
  Param p0, p1;
};

// lowest() is the most negative finite float; min() would be the smallest positive normal one.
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

// The parameter is an index into library_variants().
class OnnxConformance : public ::testing::TestWithParam<int> {};

TEST_P(OnnxConformance, ArithmeticVectorsMatchBitForBit) {
  const test::Variant& v = test::library_variants().at(static_cast<std::size_t>(GetParam()));
  // A variant that can't be used here is reported as skipped with its reason, not as a failure.
  if (!v.available) GTEST_SKIP() << v.file << ": " << v.whyNot;
  for (const OnnxCase& c : kCases) {
    SCOPED_TRACE(c.test);
    const std::string dir = std::string(SWATH_TEST_DATA_DIR) + "/onnx/" + c.test + "/";
    const std::vector<uint32_t> in = read_floats(dir + "input_0.bin");
    const std::vector<uint32_t> expected = read_floats(dir + "output_0.bin");
    // The loop below indexes `expected` by the input's size, and with empty vectors it would pass
    // without comparing anything.
    ASSERT_EQ(in.size(), expected.size());
    ASSERT_FALSE(in.empty());
    // ASSERT macros need a function returning void, so this lambda records a failure with EXPECT
    // and falls back to 0.0f for an empty file.
    const auto param = [&](const Param& p) {
      if (!p.file) return p.value;
      const std::vector<uint32_t> one = read_floats(dir + p.file);
      EXPECT_EQ(one.size(), 1u);
      return one.empty() ? 0.0f : test::float_of(one[0]);
    };
    // The prefill makes an element the kernel never writes show up as a mismatch.
    std::vector<uint32_t> out(in.size(), 0xDEADBEEFu);
    // One record type serves every row; kernels without parameters get two zero scalars after the
    // pointers.
    AffineF32Job job{reinterpret_cast<const float*>(in.data()),
                     reinterpret_cast<float*>(out.data()), param(c.p0), param(c.p1)};
    const JobResult r =
        v.engine->run(c.kernel, &job, static_cast<int64_t>(in.size()), {.rangeSize = 16});
    ASSERT_TRUE(r.ok()) << r.describe();
    for (std::size_t i = 0; i < in.size(); ++i) {
      // Comparing the hex text of the bits tells -0.0 from +0.0 and lets identical NaNs match,
      // which float equality would not do.
      EXPECT_EQ(test::hex32(out[i]), test::hex32(expected[i]))
          << c.kernel << " element " << i << ", input " << test::describe_bits(in[i]);
    }
  }
}

// The indices are fixed, so a further variant is tested here only once its index is added.
INSTANTIATE_TEST_SUITE_P(Variants, OnnxConformance, ::testing::Values(0, 1, 2),
                         test::variant_test_name);

}  // namespace
}  // namespace swath

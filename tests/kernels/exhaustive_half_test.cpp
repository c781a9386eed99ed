// Every binary32 input through CastFloatToHalfKernel, on every path the CPU has, against the
// half reference of accuracy/ (its own rounding to nearest even, not the engine's conversion)
// around the kernel's steps: float subnormals to +0, everything else clamped to ±65504. Under
// the CTest label "exhaustive".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "accuracy/half_reference.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

uint16_t kernel_reference(float x) {
  if (std::fpclassify(x) == FP_SUBNORMAL) return 0;
  const float clamped = std::isnan(x) ? x : std::fmin(std::fmax(x, -65504.0f), 65504.0f);
  return test::float_to_half_reference(clamped);
}

bool is_half_nan(uint16_t h) { return (h & 0x7FFFu) > 0x7C00u; }

class ExhaustiveHalf : public test::VariantSuite {};

TEST_P(ExhaustiveHalf, EveryFloatToHalfMatchesTheReference) {
  const test::Variant& v = variant();
  Engine engine(*v.library, {.threads = hardware_threads()});
  constexpr uint64_t kChunk = uint64_t{1} << 24;
  std::vector<uint32_t> in(kChunk);
  std::vector<uint16_t> out(kChunk);
  uint64_t mismatches = 0;
  for (uint64_t first = 0; first < (uint64_t{1} << 32); first += kChunk) {
    for (uint64_t i = 0; i < kChunk; ++i) in[i] = static_cast<uint32_t>(first + i);
    ConvertJob job{in.data(), out.data()};
    const JobResult result =
        engine.run("CastFloatToHalfKernel", &job, kChunk, {.rangeSize = 1 << 16});
    ASSERT_TRUE(result.ok()) << result.describe();
    for (uint64_t i = 0; i < kChunk; ++i) {
      const uint16_t want = kernel_reference(test::float_of(in[i]));
      // The payload of a NaN result is not fixed; a NaN input must give a NaN.
      if (out[i] == want || (is_half_nan(out[i]) && is_half_nan(want))) continue;
      if (++mismatches <= 5) {
        ADD_FAILURE() << v.label << ": " << test::describe_bits(in[i]) << " gave 0x" << std::hex
                      << out[i] << ", the reference 0x" << want;
      }
    }
  }
  EXPECT_EQ(mismatches, 0u) << v.label;
}

INSTANTIATE_TEST_SUITE_P(Variants, ExhaustiveHalf, test::variant_indices(),
                         test::variant_test_name);

}  // namespace
}  // namespace swath

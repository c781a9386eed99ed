// Every binary32 input through the four rounding kernels, on every path the CPU has, against
// the C library's roundings. Under the CTest label "exhaustive": a few CPU-minutes, run by
// scripts/test.sh in the main build and left out of the sanitizer builds.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

struct Rounding {
  const char* kernel;
  float (*reference)(float);
};

const Rounding kRoundings[] = {
    {"FloorKernel", [](float x) { return std::floor(x); }},
    {"CeilKernel", [](float x) { return std::ceil(x); }},
    {"TruncKernel", [](float x) { return std::trunc(x); }},
    {"RoundKernel", [](float x) { return std::nearbyint(x); }},  // ties to even by default
};

class ExhaustiveRoundings : public test::VariantSuite {};

TEST_P(ExhaustiveRoundings, EveryFloatMatchesTheCLibrary) {
  const test::Variant& v = variant();
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  Engine engine(*v.library, {.threads = hardware_threads()});

  constexpr uint64_t kChunk = uint64_t{1} << 24;
  std::vector<uint32_t> in(kChunk);
  std::vector<uint32_t> out(kChunk);
  for (const Rounding& r : kRoundings) {
    uint64_t mismatches = 0;
    for (uint64_t first = 0; first < (uint64_t{1} << 32); first += kChunk) {
      for (uint64_t i = 0; i < kChunk; ++i) in[i] = static_cast<uint32_t>(first + i);
      UnaryF32Job job{reinterpret_cast<const float*>(in.data()),
                      reinterpret_cast<float*>(out.data())};
      const JobResult result = engine.run(r.kernel, &job, kChunk, {.rangeSize = 1 << 16});
      ASSERT_TRUE(result.ok()) << result.describe();
      for (uint64_t i = 0; i < kChunk; ++i) {
        const uint32_t want = test::bits_of(r.reference(test::float_of(in[i])));
        // The payload of a NaN result is not fixed; every NaN input must give a NaN.
        if (test::same_float_bits(out[i], want, /*nanAsNan=*/true)) continue;
        if (++mismatches <= 5) {
          ADD_FAILURE() << v.label << " " << r.kernel << "(" << test::describe_bits(in[i])
                        << ") = " << test::describe_bits(out[i]) << ", want "
                        << test::describe_bits(want);
        }
      }
    }
    EXPECT_EQ(mismatches, 0u) << v.label << " " << r.kernel;
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, ExhaustiveRoundings, test::variant_indices(),
                         test::variant_test_name);

}  // namespace
}  // namespace swath

// The predicate and sequence kernels on every library variant: the NaN and infinity tests on
// the bit patterns at their edges and with every flag combination, the generators at the
// indices where float rounding and integer wrap-around show, and NoOpUInt leaving its array
// as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "support/kernel_cases.h"
#include "support/test_support.h"
#include "support/typed_run.h"
#include "swath/engine.h"

namespace swath {
namespace {

using test::Case;
using test::P;

uint64_t F(float x) { return test::bits_of(x); }
uint64_t I(int32_t x) { return static_cast<uint32_t>(x); }

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr uint64_t kPosInf = 0x7F800000u, kNegInf = 0xFF800000u;

// The inputs every IsInf table runs: the infinities, NaNs and the largest finite floats.
std::vector<Case> is_inf_cases(uint64_t negative, uint64_t positive) {
  return {{kNegInf, negative}, {kPosInf, positive}, {0x7FC00000u, 0}, {0xFF800001u, 0},
          {0x7F800001u, 0},    {0x7F7FFFFFu, 0},    {0xFF7FFFFFu, 0}, {0, 0}};
}

const std::vector<test::CaseTable>& tables() {
  static const std::vector<test::CaseTable> t = {
      {"IsNaNKernel",
       {},
       {{0x7FC00000u, 1},
        {0xFFC00000u, 1},
        {0x7F800001u, 1},
        {0xFFFFFFFFu, 1},
        {0xFF800001u, 1},
        {0x7FBFFFFFu, 1},
        {kPosInf, 0},
        {kNegInf, 0},
        {0x7F7FFFFFu, 0},
        {0, 0},
        {0x80000000u, 0},
        {0x00000001u, 0}}},
      // A flag byte of any nonzero value is true.
      {"IsInfKernel", {1, 0}, is_inf_cases(1, 0)},
      {"IsInfKernel", {0, 1}, is_inf_cases(0, 1)},
      {"IsInfKernel", {0, 0}, is_inf_cases(0, 0)},
      {"IsInfKernel", {2, 255}, is_inf_cases(1, 1)},
      {"IsInfKernel", {128, 0}, is_inf_cases(1, 0)},
      // The index is rounded to float before the multiply: 16777217 becomes 16777216.
      {"RangeKernel",
       {P(0.0f), P(1.0f)},
       {{0, F(0.0f)},
        {1, F(1.0f)},
        {16777216, F(16777216.0f)},
        {16777217, F(16777216.0f)},
        {16777219, F(16777220.0f)}}},
      // 0 * inf is NaN; every later element is infinite.
      {"RangeKernel", {P(1.0f), P(kInf)}, {{0, 0, test::Want::nan}, {1, F(kInf)}, {100, F(kInf)}}},
      // +0 is added to a -0 start: the result is +0.
      {"RangeKernel", {P(-0.0f), P(0.0f)}, {{0, F(0.0f)}, {7, F(0.0f)}}},
      {"RangeKernel", {P(-0.0f), P(-0.0f)}, {{0, F(-0.0f)}, {7, F(-0.0f)}}},
      {"RangeKernel", {P(-2.5f), P(0.0f)}, {{0, F(-2.5f)}, {300, F(-2.5f)}}},
      // Two roundings, never one fused multiply-add: 3 * (1 + 2^-23) rounds to 3 + 2^-21 before
      // -3 is added.
      {"RangeKernel", {P(-3.0f), P(1.0f + 0x1p-23f)}, {{3, F(0x1p-21f)}, {1, F(0x1p-23f - 2.0f)}}},
      {"RangeIntKernel",
       {P(INT32_MAX), P(1)},
       {{0, I(INT32_MAX)}, {1, I(INT32_MIN)}, {2, I(INT32_MIN + 1)}}},
      {"RangeIntKernel", {P(10), P(-1)}, {{0, 10}, {10, 0}, {11, I(-1)}, {300, I(-290)}}},
      {"RangeIntKernel", {P(7), P(65536)}, {{65536, 7}, {65537, 65543}, {1, 65543}}},
      {"RangeIntKernel", {P(0), P(INT32_MIN)}, {{1, I(INT32_MIN)}, {2, 0}, {3, I(INT32_MIN)}}},
  };
  return t;
}

class SequenceKernels : public test::VariantSuite {};

TEST_P(SequenceKernels, CaseTables) {
  for (const test::CaseTable& table : tables()) test::expect_cases(variant(), table);
}

// Random words, NaN patterns of float among them, through ranges of several sizes.
TEST_P(SequenceKernels, NoOpLeavesEveryByte) {
  const test::Variant& v = variant();
  test::Rng rng(3);
  std::vector<uint64_t> data(10007);
  for (uint64_t& x : data) x = rng.next32();
  for (std::size_t i = 0; i < data.size(); i += 5) data[i] = 0x7F800001u + rng.below(0x7FFFFF);
  const test::TypedRun run{test::kernel_named("NoOpUIntKernel"), {}};
  for (int32_t rangeSize : {1, 63, 4096}) EXPECT_EQ(run.run(v, data, 0, rangeSize), data);
}

INSTANTIATE_TEST_SUITE_P(Variants, SequenceKernels, test::variant_indices(),
                         test::variant_test_name);

}  // namespace
}  // namespace swath

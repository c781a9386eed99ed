// The float arithmetic and rounding kernels, bit for bit, on every library variant the CPU can
// run: tables of the cases that matter, a dense sweep of the roundings, and the arithmetic
// kernels against a double-precision reference.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/kernel_cases.h"
#include "support/test_support.h"
#include "support/typed_run.h"
#include "swath/engine.h"

namespace swath {
namespace {

using test::bits_of;
using test::CaseTable;
using test::describe_bits;
using test::float_of;
using test::kInf;
using test::kNaN;

// Kept as bits rather than a float so it can be the input half of a raw {input bits, output bits}
// pair. The ShrinkKernel rows use it to require +0 for a NaN input under a negative and under a
// NaN threshold.
constexpr uint32_t kAnyNaN = 0x7FC00000u;  // a quiet NaN

// Working on bits keeps +0 and -0 apart, which a float comparison would treat as equal. In the
// tables it lets a raw input pair with a readable result: {0x80000001u, B(-1.0f)} says that the
// negative subnormal nearest zero floors to -1.
uint32_t B(float x) { return bits_of(x); }
// This is a pointer deduced from a function name, so it compiles only while test::exactly has a
// single overload. The same holds for NaNOf.
const auto C = test::exactly;
// Takes only the input, so a row built with it does not say which NaN must come out. Where the
// sign or payload matters, as in NegKernel, AbsKernel and the all-NaN ClipKernel row, the table
// spells out both bit patterns instead.
const auto NaNOf = test::a_nan;

// Each entry is a kernel name, its two parameters (0 where the kernel has none) and its cases. A
// kernel appears again for each further parameter set, since NaN, zero or reversed parameters
// change which branch or operand decides the result.
std::vector<CaseTable> tables() {
  // Some rows fix an order or a strict comparison. ClipKernel with bounds 5 and 1 must give 1 for
  // every input: 3 is raised to 5, then lowered to 1, while the opposite order would give 5.
  // ShrinkKernel with bias 0.5 and threshold 1 gives 0 at exactly 1, but the next float, 1 +
  // 2^-23, is outside the dead zone and gives 0.5 + 2^-23, which is 0x3F000002. With bias 1.5 and
  // threshold 0, a tiny positive input passes the threshold and ends up at -1.5, so the result may
  // change sign.
  return {
      {"NegKernel",
       0,
       0,
       {{0x00000000u, 0x80000000u},
        {0x80000000u, 0x00000000u},
        {0x7FC00001u, 0xFFC00001u},
        {0xFFC00001u, 0x7FC00001u},
        {0x7F800001u, 0xFF800001u},
        {0xFFA00000u, 0x7FA00000u},
        {0x00000001u, 0x80000001u},
        C(kInf, -kInf),
        C(-kInf, kInf),
        C(1.5f, -1.5f)}},
      {"AbsKernel",
       0,
       0,
       {{0x80000000u, 0x00000000u},
        {0xFFC00000u, 0x7FC00000u},
        {0xFF800001u, 0x7F800001u},
        {0x7FA00000u, 0x7FA00000u},
        {0x807FFFFFu, 0x007FFFFFu},
        C(-kInf, kInf),
        C(-3.5f, 3.5f),
        C(2.0f, 2.0f)}},
      {"SquareKernel",
       0,
       0,
       {C(-3.0f, 9.0f),
        {0x5F800000u, 0x7F800000u},
        {0xDF800000u, 0x7F800000u},
        {0x5F7FFFFFu, 0x7F7FFFFEu},  // 2^64 - 2^40 squares to a finite value
        C(-0.0f, 0.0f),
        C(0.0f, 0.0f),
        {0x1C800000u, 0x00000200u},  // 2^-70 -> 2^-140
        {0x00000001u, 0x00000000u},
        C(-kInf, kInf),
        NaNOf(kNaN),
        NaNOf(-kNaN)}},
      {"SqrtKernel",
       0,
       0,
       {C(-0.0f, -0.0f),
        C(0.0f, 0.0f),
        NaNOf(-1.0f),
        C(4.0f, 2.0f),
        C(kInf, kInf),
        NaNOf(-kInf),
        NaNOf(-1e-45f),
        {0x40000000u, 0x3FB504F3u},
        {0x00000002u, 0x1A800000u},
        NaNOf(kNaN)}},
      {"ReciprocalKernel",
       0,
       0,
       {C(0.0f, kInf),
        C(-0.0f, -kInf),
        C(-kInf, -0.0f),
        C(kInf, 0.0f),
        C(4.0f, 0.25f),
        {0x7F000000u, 0x00400000u},  // 2^127 -> 2^-127, subnormal
        {0xFE800000u, 0x80800000u},  // -2^126 -> -2^-126
        {0x00000001u, 0x7F800000u},
        C(3.0f, 1.0f / 3.0f),
        NaNOf(kNaN)}},
      {"RsqrtKernel",
       0,
       0,
       {C(4.0f, 0.5f), C(0.0f, kInf), C(-0.0f, -kInf), C(kInf, 0.0f), NaNOf(-4.0f), NaNOf(-kInf),
        C(16.0f, 0.25f), NaNOf(kNaN)}},
      {"AffineKernel", 2.0f, 1.0f, {C(3.0f, 7.0f), C(-0.5f, 0.0f), C(kInf, kInf), NaNOf(kNaN)}},
      // (1 + 2^-23)(1 - 2^-23) rounds to 1 before the addition: +0, where a fused
      // multiply-add would give -2^-46.
      {"AffineKernel", float_of(0x3F800001u), -1.0f, {{0x3F7FFFFEu, 0x00000000u}}},
      {"AffineKernel", 0.0f, 1.0f, {NaNOf(kInf), NaNOf(-kInf), C(-0.0f, 1.0f), C(5.0f, 1.0f)}},
      {"AffineKernel", kNaN, 1.0f, {NaNOf(2.0f), NaNOf(0.0f)}},
      {"AffineKernel", 1.0f, kNaN, {NaNOf(2.0f)}},
      {"AffineKernel", 1.0f, -0.0f, {C(-0.0f, -0.0f), C(0.0f, 0.0f)}},
      {"FloorKernel",
       0,
       0,
       {C(-0.5f, -1.0f),
        C(2.5f, 2.0f),
        C(-2.5f, -3.0f),
        C(-0.0f, -0.0f),
        C(0.0f, 0.0f),
        C(8388609.0f, 8388609.0f),
        C(0.5f, 0.0f),
        C(1.5f, 1.0f),
        C(3.4999998f, 3.0f),
        {0x80000001u, B(-1.0f)},
        {0x00000001u, 0x00000000u},
        C(8388607.5f, 8388607.0f),
        C(-8388607.5f, -8388608.0f),
        C(-1.0f, -1.0f),
        C(kInf, kInf),
        C(-kInf, -kInf),
        NaNOf(kNaN)}},
      {"CeilKernel",
       0,
       0,
       {C(-0.5f, -0.0f),
        C(0.2f, 1.0f),
        C(-2.5f, -2.0f),
        C(2.5f, 3.0f),
        C(-0.0f, -0.0f),
        {0x00000001u, B(1.0f)},
        {0x80000001u, 0x80000000u},
        C(8388607.5f, 8388608.0f),
        C(-8388607.5f, -8388607.0f),
        C(-0.99999994f, -0.0f),
        C(kInf, kInf),
        NaNOf(-kNaN)}},
      {"TruncKernel",
       0,
       0,
       {C(-2.7f, -2.0f),
        C(-0.3f, -0.0f),
        C(2.7f, 2.0f),
        C(-0.5f, -0.0f),
        C(0.99999994f, 0.0f),
        C(8388607.5f, 8388607.0f),
        C(-8388607.5f, -8388607.0f),
        C(16777215.0f, 16777215.0f),
        {0x80000001u, 0x80000000u},
        C(-kInf, -kInf),
        NaNOf(kNaN)}},
      {"RoundKernel",
       0,
       0,
       {C(0.5f, 0.0f),
        C(1.5f, 2.0f),
        C(2.5f, 2.0f),
        C(-0.5f, -0.0f),
        C(-1.5f, -2.0f),
        C(3.4999998f, 3.0f),
        C(-2.5f, -2.0f),
        C(3.5f, 4.0f),
        C(0.49999997f, 0.0f),
        C(-0.49999997f, -0.0f),
        C(8388607.5f, 8388608.0f),
        C(-8388607.5f, -8388608.0f),
        C(8388606.5f, 8388606.0f),
        C(8388609.0f, 8388609.0f),
        {0x80000001u, 0x80000000u},
        C(-0.0f, -0.0f),
        C(kInf, kInf),
        NaNOf(kNaN)}},
      {"SignKernel",
       0,
       0,
       {C(5.0f, 1.0f),
        C(-0.001f, -1.0f),
        C(-kInf, -1.0f),
        C(kInf, 1.0f),
        {0x00000001u, B(1.0f)},
        {0x80000001u, B(-1.0f)},
        {0x00000000u, 0u},
        {0x80000000u, 0u},
        {0x7FC00000u, 0u},
        {0xFFC00000u, 0u},
        {0x7F800001u, 0u},
        {0xFFFFFFFFu, 0u},
        {0x7FBFFFFFu, 0u}}},
      {"ShrinkKernel",
       0.5f,
       1.0f,
       {C(2.0f, 1.5f),
        C(-2.0f, -1.5f),
        C(1.0f, 0.0f),
        C(-1.0f, 0.0f),
        C(0.5f, 0.0f),
        C(-0.0f, 0.0f),
        {0x7FC00001u, 0u},
        {0xFF800001u, 0u},
        C(kInf, kInf),
        C(-kInf, -kInf),
        {0x3F800001u, 0x3F000002u}}},
      // A negative threshold: no input reaches the dead zone, and the first test decides.
      {"ShrinkKernel", 0.5f, -1.0f, {C(0.0f, 0.5f), C(5.0f, 4.5f), C(-5.0f, -4.5f), {kAnyNaN, 0u}}},
      {"ShrinkKernel",
       0.5f,
       kNaN,
       {C(0.0f, 0.0f), C(5.0f, 0.0f), C(-5.0f, 0.0f), C(kInf, 0.0f), {kAnyNaN, 0u}}},
      {"ShrinkKernel", kNaN, 1.0f, {NaNOf(5.0f), NaNOf(-5.0f), C(0.5f, 0.0f)}},
      {"ShrinkKernel", 1.5f, 0.0f, {C(0.0f, 0.0f), C(-0.0f, 0.0f), C(1e-45f, -1.5f)}},
      {"ClipKernel",
       0.0f,
       6.0f,
       {C(-1.0f, 0.0f),
        C(7.0f, 6.0f),
        C(3.0f, 3.0f),
        {0x7FC00001u, 0u},
        {0xFF800001u, 0u},
        C(-0.0f, 0.0f),
        C(kInf, 6.0f),
        C(-kInf, 0.0f),
        C(6.0f, 6.0f)}},
      {"ClipKernel", kNaN, 6.0f, {C(7.0f, 6.0f), C(-100.0f, -100.0f), C(kNaN, 6.0f)}},
      {"ClipKernel", 0.0f, kNaN, {C(-1.0f, 0.0f), C(7.0f, 7.0f), C(kInf, kInf), C(kNaN, 0.0f)}},
      {"ClipKernel",
       5.0f,
       1.0f,
       {C(3.0f, 1.0f), C(-kInf, 1.0f), C(kInf, 1.0f), C(kNaN, 1.0f), C(0.0f, 1.0f)}},
      {"ClipKernel", -0.0f, 6.0f, {C(0.0f, -0.0f), C(-0.0f, -0.0f)}},
      {"ClipKernel", -1.0f, -0.0f, {C(0.0f, 0.0f), C(-0.0f, -0.0f), C(1.0f, -0.0f)}},
      // All three NaN: the result is maxValue, bits and all.
      {"ClipKernel",
       float_of(0x7FC00001u),
       float_of(0xFFC01234u),
       {{0x7FC00005u, 0xFFC01234u}, {0xFF800001u, 0xFFC01234u}, C(2.0f, 2.0f)}},
  };
}

// Adds nothing to the base fixture, but googletest ties tests and their instantiation to the
// fixture's name, so this suite needs a class of its own.
class ArithmeticKernels : public test::VariantSuite {};

TEST_P(ArithmeticKernels, CaseTables) {
  // The vector returned by tables() lives until the loop ends, so the reference to each table
  // stays valid while its cases run.
  for (const CaseTable& table : tables()) test::expect_cases(variant(), table);
}

// Every float whose bits are a multiple of 65537 through the four roundings, against <cmath>
// evaluated here.
TEST_P(ArithmeticKernels, RoundingsDenseSweep) {
  const test::Variant& v = variant();
  std::vector<uint64_t> in(65536);
  // Multiplying by 65537 copies i into both halves of the word: 0x3F80 becomes 0x3F803F80. So each
  // combination of sign, exponent and top seven mantissa bits occurs once, NaNs and subnormals
  // included. The largest product, 65535 * 65537, is 2^32 - 1, so nothing wraps.
  for (uint32_t i = 0; i < in.size(); ++i) in[i] = i * 65537u;
  // The lambdas capture nothing, so they convert to plain function pointers, and their float
  // argument selects the float overload of each <cmath> function. The reference for RoundKernel is
  // nearbyint because, in the default rounding mode, it sends ties to even (2.5 to 2) as the table
  // requires; std::round would give 3.
  const struct {
    const char* kernel;
    float (*reference)(float);
  } roundings[] = {
      {"FloorKernel", [](float x) { return std::floor(x); }},
      {"CeilKernel", [](float x) { return std::ceil(x); }},
      {"TruncKernel", [](float x) { return std::trunc(x); }},
      {"RoundKernel", [](float x) { return std::nearbyint(x); }},
  };
  for (const auto& r : roundings) {
    test::expect_reference(v, r.kernel, {}, in, [&](uint64_t x) -> uint64_t {
      // The inputs were widened from 32 bits, so the cast loses nothing. Returning bits lets the
      // comparison see the sign of a zero, such as the -0 that ceil gives for -0.5.
      return B(r.reference(float_of(static_cast<uint32_t>(x))));
    });
  }
}

// The arithmetic kernels against double-precision evaluation rounded to float: exact for one
// +, *, / or sqrt of floats, since a double holds more than twice a float's precision.
TEST_P(ArithmeticKernels, ArithmeticMatchesDoubleReference) {
  const test::Variant& v = variant();
  const std::vector<uint32_t> bits = test::mixed_float_bits(20000, 99);
  const std::vector<uint64_t> in(bits.begin(), bits.end());
  // Each reference takes both parameters so that one pointer type fits all rows; kernels without
  // parameters carry zeros that their lambdas ignore.
  const struct {
    const char* kernel;
    float p0, p1;
    float (*reference)(float x, float p0, float p1);
  } kernels[] = {
      {"SquareKernel", 0, 0,
       [](float x, float, float) { return static_cast<float>(double{x} * x); }},
      {"SqrtKernel", 0, 0,
       [](float x, float, float) { return static_cast<float>(std::sqrt(double{x})); }},
      {"ReciprocalKernel", 0, 0, [](float x, float, float) { return static_cast<float>(1.0 / x); }},
      {"RsqrtKernel", 0, 0,
       [](float x, float, float) {
         // The root is rounded to float before the division because the reference models two float
         // operations. Dividing 1 by the unrounded double root would round only once and could
         // differ in the last bit. A -0 input stays -0 here and becomes -infinity below, as in the
         // table.
         const auto s = static_cast<float>(std::sqrt(double{x}));
         return static_cast<float>(1.0 / s);
       }},
      {"AffineKernel", 0.75f, -3.25f,
       [](float x, float a, float b) {
         const auto p = static_cast<float>(double{a} * x);
         return static_cast<float>(double{b} + p);
       }},
      {"AffineKernel", float_of(0x3F800001u), -1.0f,
       [](float x, float a, float b) {
         // This multiplier makes the separate rounding of the product visible. For x = 1 + 3 *
         // 2^-23 the exact product is 1 + 2^-21 + 3 * 2^-46; rounded to float it is 1 + 2^-21, and
         // adding -1 leaves 2^-21. A fused multiply-add would give 2^-21 + 2^-44.
         const auto p = static_cast<float>(double{a} * x);
         return static_cast<float>(double{b} + p);
       }},
  };
  for (const auto& k : kernels) {
    // The same p0 and p1 go into the kernel's parameters and the reference, so the two sides
    // cannot drift apart when a row changes.
    test::expect_reference(
        v, k.kernel, test::float_params(k.kernel, k.p0, k.p1), in,
        [&](uint64_t x) -> uint64_t {
          return B(k.reference(float_of(static_cast<uint32_t>(x)), k.p0, k.p1));
        },
        1000);
  }
}

// Runs every TEST_P of this suite once per variant index, so a test added above is covered without
// any change here.
INSTANTIATE_TEST_SUITE_P(Variants, ArithmeticKernels, test::variant_indices(),
                         test::variant_test_name);

}  // namespace
}  // namespace swath

// The reference helper itself: correct rounding where double alone rounds the wrong way, the
// ulp at binade edges and in the subnormals, the special values, and the lattice distance.
#include "accuracy/reference.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "accuracy/split_mix64.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace swath::test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::string show(const std::vector<float>& floats) {
  std::ostringstream s;
  for (float f : floats) s << describe_bits(bits_of(f)) << " ";
  return s.str();
}

// Found by a sweep of all floats: libm's double lies exactly on a binary32 midpoint, so
// converting it to float rounds to even, the wrong way.
TEST(Reference, RoundsCorrectlyWhereTheDoubleLiesOnAMidpoint) {
  struct Case {
    Fn fn;
    float x, correct;
  } cases[] = {
      {Fn::log, 0x1.827a74p-7f, -0x1.1c2b1ep+2f},   {Fn::log, 0x1.bacb4ap+25f, 0x1.1e0696p+4f},
      {Fn::sin, 0x1.33333p+13f, -0x1.63f4bap-2f},   {Fn::cos, 0x1.3170fp+63f, 0x1.fe2976p-1f},
      {Fn::atan, -0x1.1ad646p-4f, -0x1.1a6386p-4f}, {Fn::sinh, 0x1.250bfep-11f, 0x1.250bfep-11f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(fn_name(c.fn)) + " at " + describe_bits(bits_of(c.x)));
    const float fromDouble = static_cast<float>(true_value(c.fn, c.x));
    ASSERT_EQ(ulp_distance(fromDouble, c.correct), 1u) << "double alone would not mislead here";
    EXPECT_EQ(bits_of(correctly_rounded(c.fn, c.x)), bits_of(c.correct));
    EXPECT_LT(ulp_error(c.fn, c.x, c.correct), 0.5);
    EXPECT_GT(ulp_error(c.fn, c.x, fromDouble), 0.5);
    EXPECT_EQ(show(floats_within(c.fn, c.x, 0.5)), show({c.correct}));
  }
}

TEST(Reference, FloatsWithinABound) {
  const float c = 0x1.5bf0a8p+1f;  // e rounded down: e - c = 0.346 ulp
  const auto steps = [](float f, int n) {
    for (; n > 0; --n) f = std::nextafter(f, kInf);
    for (; n < 0; ++n) f = std::nextafter(f, -kInf);
    return f;
  };
  struct Case {
    Fn fn;
    float x;
    double bound;
    std::vector<float> expected;
  } cases[] = {
      {Fn::exp, 1.0f, 0.5, {c}},
      {Fn::exp, 1.0f, 0.3, {}},
      {Fn::exp, 1.0f, 1.0, {c, steps(c, 1)}},
      {Fn::exp,
       1.0f,
       3.5,
       {steps(c, -3), steps(c, -2), steps(c, -1), c, steps(c, 1), steps(c, 2), steps(c, 3)}},
      // 1 + 2^-26: the ulp is 2^-23, the floats just below 1 are 2^-24 apart.
      {Fn::exp, 0x1p-26f, 1.0, {0x1.fffffep-1f, 1.0f, 0x1.000002p+0f}},
      // 1 - 2^-61: in double exactly 1, whose ulp would be twice the true value's, so that
      // 1 - 2^-24 would seem half an ulp away instead of one.
      {Fn::cos, 0x1p-30f, 0.5, {1.0f}},
      {Fn::cos, 0x1p-30f, 1.0, {0x1.fffffep-1f, 1.0f}},
      // 1 - 2^-281: even MPFR's 256 bits round it to 1; its ternary tells the binade.
      {Fn::cos, 0x1p-140f, 1.0, {0x1.fffffep-1f, 1.0f}},
      // e^-100 = 26.547 * 2^-149, in the subnormals.
      {Fn::exp, -100.0f, 1.0, {26 * 0x1p-149f, 27 * 0x1p-149f}},
      // 0 for log(1): both zeros, and the smallest subnormals on either side.
      {Fn::log, 1.0f, 1.0, {-0x1p-149f, -0.0f, 0.0f, 0x1p-149f}},
      // e^89 is beyond 2^128: infinity is the float, FLT_MAX is millions of ulps away.
      {Fn::exp, 89.0f, 1.0, {kInf}},
      {Fn::log, 0.0f, 3.5, {-kInf}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(fn_name(k.fn)) + " at " + describe_bits(bits_of(k.x)) + " within " +
                 std::to_string(k.bound));
    EXPECT_EQ(show(floats_within(k.fn, k.x, k.bound)), show(k.expected));
  }
  EXPECT_NEAR(ulp_error(Fn::cos, 0x1p-30f, 0x1.fffffep-1f), 1.0, 1e-9);
  EXPECT_NEAR(ulp_error(Fn::exp, -100.0f, 26 * 0x1p-149f), 0.547, 1e-3);
  EXPECT_TRUE(std::isnan(floats_within(Fn::log, -1.0f, 1.0).at(0)));
}

TEST(Reference, SpecialValues) {
  struct Case {
    Fn fn;
    float x, actual;
    double error;
  } cases[] = {
      {Fn::exp, kNaN, kNaN, 0},         {Fn::log, -1.0f, kNaN, 0},
      {Fn::log, -1.0f, 0.0f, INFINITY}, {Fn::exp, 1.0f, kNaN, INFINITY},
      {Fn::log, 0.0f, -kInf, 0},        {Fn::log, 0.0f, -FLT_MAX, INFINITY},
      {Fn::log, 0.0f, kInf, INFINITY},  {Fn::atanh, 1.0f, kInf, 0},
      {Fn::exp, 89.0f, kInf, 0},        {Fn::sinh, -89.0f, kInf, INFINITY},
      {Fn::exp, 88.0f, kInf, INFINITY},  // e^88 = 1.65e38 rounds to a float
      {Fn::sin, -0.0f, 0.0f, 0},        {Fn::sin, 0x1p-140f, 0x1p-140f + 0x1p-149f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(fn_name(c.fn)) + " at " + describe_bits(bits_of(c.x)) + ", result " +
                 describe_bits(bits_of(c.actual)));
    EXPECT_DOUBLE_EQ(ulp_error(c.fn, c.x, c.actual), c.error);
  }
  EXPECT_TRUE(std::isnan(correctly_rounded(Fn::acosh, 0.5f)));
  EXPECT_EQ(bits_of(correctly_rounded(Fn::sin, -0.0f)), bits_of(-0.0f));
  EXPECT_EQ(correctly_rounded(Fn::cosh, 100.0f), kInf);
}

// The distance from a true value given in double: in ulps of the true value's binade, 2^-149
// below 2^-125 and 2^104 beyond FLT_MAX; infinity counts as 2^128 where the value rounds to it.
TEST(Reference, UlpErrorFromADoubleValue) {
  struct Case {
    double t;
    float actual;
    double error;
  } cases[] = {
      {1.0, 1.0f, 0},
      {1.0 + 0x1p-25, 1.0f, 0.25},           // a quarter of 2^-23
      {1.0 - 0x1p-26, 1.0f, 0.25},           // below 1 the ulp is 2^-24
      {0x1p-130, 0x1p-130f + 0x1p-149f, 1},  // subnormal: 2^-149
      {0.0, -0x1p-148f, 2},
      {0x1.fffffep127, 0x1.fffffcp127f, 1},         // 2^104 at FLT_MAX
      {0x1.ffffffp127 + 0x1p102, kInf, 0.25},       // rounds to infinity: (2^128 - t) / 2^104
      {0x1.fffffep127, kInf, INFINITY},             // FLT_MAX is no infinity
      {-0x1.ffffffp127 - 0x1p102, kInf, INFINITY},  // wrong sign
      {kInf, kInf, 0},
      {kInf, FLT_MAX, INFINITY},
      {std::nan(""), kNaN, 0},
      {std::nan(""), 1.0f, INFINITY},
      {1.0, kNaN, INFINITY},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(ulp_error_from(c.t, c.actual), c.error)
        << c.t << " " << describe_bits(bits_of(c.actual));
}

// Around the overflow threshold, infinity is within half an ulp exactly when it is the
// correctly rounded value.
TEST(Reference, InfinityAtTheOverflowThreshold) {
  int finite = 0, infinite = 0;
  for (float x = 88.7228f; x < 88.72285f; x = std::nextafter(x, kInf)) {
    SCOPED_TRACE(describe_bits(bits_of(x)));
    const float c = correctly_rounded(Fn::exp, x);
    const double toInf = ulp_error(Fn::exp, x, kInf);
    (std::isinf(c) ? infinite : finite)++;
    EXPECT_EQ(toInf <= 0.5, std::isinf(c)) << toInf;
    EXPECT_LE(ulp_error(Fn::exp, x, c), 0.5);
  }
  EXPECT_GT(finite, 0);
  EXPECT_GT(infinite, 0);
}

TEST(Reference, UlpDistanceAcrossSignsZerosAndSubnormals) {
  const float tiny = 0x1p-149f;
  struct Case {
    float a, b;
    uint64_t steps;
  } cases[] = {
      {0.0f, -0.0f, 0},
      {-0.0f, tiny, 1},
      {-tiny, tiny, 2},
      {FLT_MIN, std::nextafter(FLT_MIN, 0.0f), 1},
      {-FLT_MIN, tiny, 0x00800000u + 1},
      {1.0f, std::nextafter(1.0f, 2.0f), 1},
      {-1.0f, 1.0f, 2u * 0x3f800000u},
      {FLT_MAX, kInf, 1},
      {-kInf, kInf, 2u * 0x7f800000u},
      {kNaN, -kNaN, 0},
      {kNaN, 1.0f, UINT64_MAX},
      {kInf, kNaN, UINT64_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ulp_distance(c.a, c.b), c.steps)
        << describe_bits(bits_of(c.a)) << " " << describe_bits(bits_of(c.b));
    EXPECT_EQ(ulp_distance(c.b, c.a), c.steps);
  }
}

// The generator every seed of the tests, the demo and the verifier goes through: SplitMix64's
// published first outputs from seed 0, so a slip in a constant cannot quietly change them all.
TEST(SplitMix64, GivesThePublishedSequence) {
  SplitMix64 random(0);
  EXPECT_EQ(random.next(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(random.next(), 0x6E789E6AA1B965F4ull);
  EXPECT_EQ(random.next(), 0x06C45D188009454Full);
  EXPECT_EQ(SplitMix64(0).next32(), 0xE220A839u);
  EXPECT_EQ(SplitMix64(7).below(0), 0u);
}

// Every function the kernel table names for a SLEEF, steps or ULP class has a reference.
TEST(Reference, KnowsEveryFunctionTheTableNames) {
  for (const KernelInfo& k : kernel_table()) {
    std::istringstream words{std::string(k.accuracy.function)};
    for (std::string w; words >> w;) EXPECT_TRUE(fn_named(w).has_value()) << k.name << ": " << w;
  }
  EXPECT_EQ(fn_named("exp"), Fn::exp);
  EXPECT_EQ(fn_named(fn_name(Fn::atanh)), Fn::atanh);
  EXPECT_FALSE(fn_named("expm1").has_value());
}

}  // namespace
}  // namespace swath::test

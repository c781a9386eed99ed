// The engine's binary16 conversions, against values computed from a half's fields: exact for
// every half, round to nearest even from every float, NaN kept quiet with its payload.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "swath/engine.h"

namespace swath::test {
namespace {

// The value of a half computed from its fields with ldexp, independent of both conversions.
double half_value(uint16_t h) {
  const int exponent = (h >> 10) & 0x1f;
  const int mantissa = h & 0x3ff;
  const double magnitude = exponent == 0x1f ? HUGE_VAL  // NaNs are not asked for
                           : exponent       ? std::ldexp(1024 + mantissa, exponent - 25)
                                            : std::ldexp(mantissa, -24);
  return (h & 0x8000) ? -magnitude : magnitude;
}

// The nearest half (ties to the even pattern) by search over the finite magnitudes.
uint16_t nearest_half(float f) {
  const uint16_t sign = std::signbit(f) ? 0x8000 : 0;
  const double a = std::fabs(static_cast<double>(f));
  if (a >= 65520.0) return sign | 0x7c00;
  uint16_t lo = 0, hi = 0x7bff;  // the largest magnitude at or below a
  while (lo < hi) {
    const uint16_t mid = static_cast<uint16_t>((lo + hi + 1) / 2);
    if (half_value(mid) <= a)
      lo = mid;
    else
      hi = static_cast<uint16_t>(mid - 1);
  }
  if (lo == 0x7bff) return sign | lo;
  const double below = a - half_value(lo), above = half_value(static_cast<uint16_t>(lo + 1)) - a;
  const bool up = above < below || (above == below && (lo & 1));
  return static_cast<uint16_t>(sign | (lo + up));
}

uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST(Half, HalfToFloatIsExactForEveryHalf) {
  RecordProperty("f16c", swath::detail::half_conversions_use_f16c() ? "yes" : "no");
  for (uint32_t h = 0; h <= 0xffff; ++h) {
    const auto half = static_cast<uint16_t>(h);
    const float fast = swath::half_to_float(half);
    const float soft = swath::detail::half_to_float_software(half);
    ASSERT_EQ(bits(fast), bits(soft)) << std::hex << h;
    const bool nan = (h & 0x7c00) == 0x7c00 && (h & 0x3ff);
    if (nan) {
      // Sign and payload kept, quiet bit set.
      ASSERT_EQ(bits(soft), ((h & 0x8000) << 16) | 0x7fc00000u | ((h & 0x3ff) << 13)) << h;
    } else {
      ASSERT_EQ(static_cast<double>(soft), half_value(half)) << std::hex << h;
      ASSERT_EQ(std::signbit(soft), (h & 0x8000) != 0);
    }
  }
}

TEST(Half, FloatToHalfRoundTripsEveryHalf) {
  for (uint32_t h = 0; h <= 0xffff; ++h) {
    const auto half = static_cast<uint16_t>(h);
    const float f = swath::detail::half_to_float_software(half);
    // A NaN comes back with its payload and the quiet bit.
    const uint16_t expected = std::isnan(f) ? static_cast<uint16_t>(h | 0x200) : half;
    ASSERT_EQ(swath::detail::float_to_half_software(f), expected) << std::hex << h;
    ASSERT_EQ(swath::float_to_half(f), expected) << std::hex << h;
  }
}

TEST(Half, FloatToHalfRoundsToNearestEven) {
  std::vector<float> inputs;
  // Every tie between neighbouring halves, and the floats just either side of it.
  for (uint16_t m = 0; m < 0x7bff; ++m) {
    const auto tie = static_cast<float>((half_value(m) + half_value(m + 1)) / 2);
    for (float f : {tie, std::nextafter(tie, 0.0f), std::nextafter(tie, 1e9f)}) {
      inputs.push_back(f);
      inputs.push_back(-f);
    }
  }
  // Overflow, float subnormals, the zero tie and random patterns.
  const float more[] = {65504.0f,
                        std::nextafter(65520.0f, 0.0f),
                        65520.0f,
                        65536.0f,
                        1e10f,
                        std::numeric_limits<float>::max(),
                        std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::denorm_min(),
                        std::numeric_limits<float>::min(),
                        std::ldexp(1.0f, -25),
                        std::nextafter(std::ldexp(1.0f, -25), 1.0f),
                        std::ldexp(3.0f, -26),
                        std::ldexp(1.0f, -14),
                        std::nextafter(std::ldexp(1.0f, -14), 0.0f),
                        0.0f};
  for (float f : more) {
    inputs.push_back(f);
    inputs.push_back(-f);
  }
  std::mt19937 random(12345);
  for (int i = 0; i < 20000; ++i) {
    const float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
    if (!std::isnan(f)) inputs.push_back(f);
  }
  for (float f : inputs) {
    const uint16_t soft = swath::detail::float_to_half_software(f);
    ASSERT_EQ(soft, nearest_half(f)) << std::hexfloat << f;
    ASSERT_EQ(swath::float_to_half(f), soft) << std::hexfloat << f;
  }

  // NaN keeps its sign and the top payload bits, and is quiet.
  struct NaNCase {
    uint32_t in;
    uint16_t out;
  } nans[] = {{0x7fc00000u, 0x7e00}, {0x7f800001u, 0x7e00}, {0xffbfe000u, 0xffff},
              {0x7f802000u, 0x7e01}, {0xff800001u, 0xfe00}, {0x7fffffffu, 0x7fff}};
  for (const NaNCase& c : nans) {
    const float f = std::bit_cast<float>(c.in);
    EXPECT_EQ(swath::detail::float_to_half_software(f), c.out) << std::hex << c.in;
    EXPECT_EQ(swath::float_to_half(f), c.out) << std::hex << c.in;
  }
}

}  // namespace
}  // namespace swath::test

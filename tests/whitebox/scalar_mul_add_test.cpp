// The scalar lanes' mul_add, which stands in for the vector paths' fused multiply-add: a * b + c
// rounded once, bit for bit, judged against the C library's fmaf. Random operands, with the
// product near -c (cancellation), with short fractions (sums on ties), and with the product
// just short of half a unit of c, where rounding the sum to double first would land on a tie
// and round the wrong way; and the special operands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "kernels/simd/scalar.h"

namespace swath {
namespace {

float from_bits(uint32_t u) { return __builtin_bit_cast(float, u); }
uint32_t to_bits(float f) { return __builtin_bit_cast(uint32_t, f); }

void expect_fused(float a, float b, float c) {
  const float want = std::fmaf(a, b, c), got = mul_add(a, b, c);
  if (std::isnan(want) && std::isnan(got)) return;
  ASSERT_EQ(to_bits(got), to_bits(want)) << std::hexfloat << a << " * " << b << " + " << c;
}

TEST(ScalarMulAdd, RoundsOnceLikeTheFusedInstruction) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 3000000; ++i) {
    const uint64_t r = random(), s = random();
    float a = from_bits(static_cast<uint32_t>(r)), b = from_bits(static_cast<uint32_t>(r >> 32));
    float c = from_bits(static_cast<uint32_t>(s >> 32));
    switch (s & 3) {
      case 3: {  // (1 + m u) * 2^-24 (1 - m u) = 2^-24 - m^2 2^-70: below c's half unit by less
                 // than a double's unit, for c with an odd last bit
        const uint32_t m = 1 + static_cast<uint32_t>((s >> 2) % 361);
        const int scale = static_cast<int>((s >> 12) % 60) - 30;
        a = std::ldexp(1.0f + static_cast<float>(m) * 0x1p-23f, scale);
        b = 0x1p-24f * (1.0f - static_cast<float>(m) * 0x1p-23f);
        c = std::ldexp(from_bits(0x3f800001u | (static_cast<uint32_t>(s >> 20) & 0x7ffffeu)),
                       scale);
        if (s & 0x100) a = -a, c = -c;
        break;
      }
      case 0:  // any operands
        break;
      case 1:  // c within a few units of -a*b: the sum cancels
        c = from_bits(to_bits(-static_cast<float>(static_cast<double>(a) * b)) +
                      static_cast<uint32_t>((s >> 8) & 7) - 3u);
        break;
      case 2:  // short fractions near 1 and a c of nearby size: sums on and near ties
        a = from_bits((to_bits(a) & 0x807ff000u) | 0x3f800000u);
        b = from_bits((to_bits(b) & 0x807ff000u) | 0x3f800000u);
        c = from_bits((to_bits(c) & 0x807fffffu) | ((100u + ((s >> 20) & 63u)) << 23));
        break;
    }
    expect_fused(a, b, c);
  }
}

TEST(ScalarMulAdd, SpecialOperands) {
  const float inf = std::numeric_limits<float>::infinity(), max = std::numeric_limits<float>::max();
  const float nan = std::numeric_limits<float>::quiet_NaN(), tiny = 0x1p-149f;
  const float cases[][3] = {
      {inf, 0.0f, 1.0f},          {inf, 1.0f, -inf},
      {inf, 2.0f, 3.0f},          {nan, 1.0f, 1.0f},
      {1.0f, 1.0f, nan},          {-0.0f, 1.0f, 0.0f},
      {-0.0f, 1.0f, -0.0f},       {0.0f, -1.0f, -0.0f},
      {max, 2.0f, -max},          {max, 2.0f, 0.0f},
      {0x1p-75f, 0x1p-75f, 0.0f}, {tiny, 0.5f, tiny},
      {tiny, -1.0f, tiny},        {1.0f + 0x1p-23f, 1.0f - 0x1p-24f, -1.0f},
      {3.0f, 1.0f / 3.0f, -1.0f}, {1.0f + 0x1p-23f, 0x1.fffffcp-25f, 1.0f + 0x1p-23f},
  };
  for (const auto& c : cases) expect_fused(c[0], c[1], c[2]);
}

}  // namespace
}  // namespace swath

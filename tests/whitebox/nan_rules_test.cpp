// The two places where the hardware's NaNs differ between x86-64 and AArch64, shown through the
// lane layers of the architecture the suite runs on (the one-lane floats everywhere, the NEON
// lanes on AArch64): an invalid operation gives the default NaN, 0xffc00000 on x86-64 (SSE's "QNaN
// floating-point indefinite") and 0x7fc00000 on AArch64; and where both operands of an addition or
// a multiplication are NaN, x86 returns the first one, quieted, while AArch64 returns the first
// signalling one, quieted, if either is signalling (and the first one otherwise). The expected
// bits are the two architectures' documented rules. docs/aarch64.md says which results these
// reach (none whose NaN bits a kernel fixes; tests/kernels/fixed_bits_test.cpp and the sweep of
// swath-sweep-digests hold that).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernels/simd/scalar.h"
#if defined(__aarch64__)
#include "kernels/simd/neon.h"
#endif

namespace swath {
namespace {

#if defined(__aarch64__)
constexpr uint32_t kDefaultNaN = 0x7fc00000u;
constexpr bool kSignallingWins = true;
#else
constexpr uint32_t kDefaultNaN = 0xffc00000u;
constexpr bool kSignallingWins = false;
#endif

float from_bits(uint32_t u) { return __builtin_bit_cast(float, u); }
uint32_t to_bits(float f) { return __builtin_bit_cast(uint32_t, f); }
uint32_t quieted(uint32_t nan) { return nan | 0x00400000u; }
bool is_signalling(uint32_t u) { return (u & 0x7fc00000u) == 0x7f800000u && (u & 0x3fffffu); }

// The value as the compiler cannot see it, so that nothing is folded at compile time.
template <class T>
T opaque(T v) {
  asm volatile("" : "+m"(v));
  return v;
}

// One lane type's operations, on every lane at once, read back from lane 0 (and checked to be
// the same in every lane).
struct OneLane {
  static const char* name() { return "one-lane"; }
  template <class F>
  static uint32_t apply(F f, float a, float b) {
    return to_bits(f(F32x1(opaque(a)), F32x1(opaque(b))));
  }
};
#if defined(__aarch64__)
struct NeonLanes {
  static const char* name() { return "NEON"; }
  template <class F>
  static uint32_t apply(F f, float a, float b) {
    float out[4];
    Neon::store(f(F32x4(opaque(a)), F32x4(opaque(b))), out);
    for (float o : out) EXPECT_EQ(to_bits(o), to_bits(out[0]));
    return to_bits(out[0]);
  }
};
#endif

template <class Lanes>
void expect_invalid_operations_give_the_default_nan() {
  const float inf = from_bits(0x7f800000u);
  struct Case {
    const char* what;
    uint32_t got;
  };
  const auto mul = [](auto a, auto b) { return a * b; };
  const auto add = [](auto a, auto b) { return a + b; };
  const auto sub = [](auto a, auto b) { return a - b; };
  const auto div = [](auto a, auto b) { return a / b; };
  const auto root = [](auto a, auto) { return sqrt_rounded(a); };
  const Case cases[] = {
      {"0 * inf", Lanes::apply(mul, 0.0f, inf)},     {"-inf * 0", Lanes::apply(mul, -inf, 0.0f)},
      {"inf + -inf", Lanes::apply(add, inf, -inf)},  {"inf - inf", Lanes::apply(sub, inf, inf)},
      {"0 / 0", Lanes::apply(div, 0.0f, 0.0f)},      {"-inf / inf", Lanes::apply(div, -inf, inf)},
      {"sqrt(-1)", Lanes::apply(root, -1.0f, 0.0f)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.got, kDefaultNaN) << Lanes::name() << " " << c.what << " gave " << std::hex
                                  << c.got;
}

template <class Lanes>
void expect_two_nans_follow_the_architectures_rule() {
  const uint32_t quiet1 = 0x7fc00001u, quiet2 = 0xffc00002u;
  const uint32_t signalling1 = 0x7f800011u, signalling2 = 0xff800022u;
  const uint32_t one = 0x3f800000u;
  // The first operand's NaN, quieted, unless the architecture takes the first signalling one.
  const auto expected = [](uint32_t a, uint32_t b) {
    const bool aNaN = (a & 0x7fffffffu) > 0x7f800000u;
    if (kSignallingWins && !is_signalling(a) && is_signalling(b)) return quieted(b);
    return quieted(aNaN ? a : b);
  };
  const uint32_t pairs[][2] = {
      {quiet1, quiet2},      {quiet2, quiet1},      {signalling1, quiet2},
      {quiet1, signalling2}, {quiet2, signalling1}, {signalling1, signalling2},
      {signalling2, one},    {one, signalling1},    {quiet1, one},
      {one, quiet2},
  };
  const auto mul = [](auto a, auto b) { return a * b; };
  const auto add = [](auto a, auto b) { return a + b; };
  for (const auto& p : pairs) {
    const float a = from_bits(p[0]), b = from_bits(p[1]);
    EXPECT_EQ(Lanes::apply(mul, a, b), expected(p[0], p[1]))
        << Lanes::name() << " " << std::hex << p[0] << " * " << p[1];
    EXPECT_EQ(Lanes::apply(add, a, b), expected(p[0], p[1]))
        << Lanes::name() << " " << std::hex << p[0] << " + " << p[1];
  }
}

TEST(NanRules, AnInvalidOperationGivesTheArchitecturesDefaultNaN) {
  expect_invalid_operations_give_the_default_nan<OneLane>();
#if defined(__aarch64__)
  expect_invalid_operations_give_the_default_nan<NeonLanes>();
#endif
}

TEST(NanRules, TwoNaNOperandsGiveTheArchitecturesChoice) {
  expect_two_nans_follow_the_architectures_rule<OneLane>();
#if defined(__aarch64__)
  expect_two_nans_follow_the_architectures_rule<NeonLanes>();
#endif
}

}  // namespace
}  // namespace swath

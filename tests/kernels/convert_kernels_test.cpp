// The conversion kernels on every library variant: every saturation boundary and its
// neighbours, the special floats of each float-input conversion, the quantize roundings and
// clamps; every half, uint8, int8, bool, int16 and uint16 input; dense sweeps of the float
// conversions against references evaluated here; every half both ways against the half
// reference of accuracy/ (bit manipulation, not the engine's conversions); and what the half
// kernels do around the host's conversions, seen through a host whose conversions show what
// they were given.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "accuracy/half_reference.h"
#include "support/kernel_cases.h"
#include "support/test_support.h"
#include "support/typed_run.h"
#include "swath/engine.h"

namespace swath {
namespace {

using test::Case;
using test::expect_reference;
using test::P;

uint64_t I(int64_t x) { return static_cast<uint64_t>(x); }
uint64_t I32(int32_t x) { return static_cast<uint32_t>(x); }
uint64_t F(float x) { return test::bits_of(x); }
uint64_t D(double x) {
  uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}
Case C(uint64_t in, uint64_t out) { return {in, out}; }

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kInfD = std::numeric_limits<double>::infinity();
constexpr float k2p31 = 2147483648.0f;
constexpr uint64_t kMax = INT32_MAX;
const uint64_t kMin = I32(INT32_MIN);

const std::vector<test::CaseTable>& tables() {
  static const std::vector<test::CaseTable> t = {
      {"CastUInt64ToIntKernel",
       {},
       {C(0, 0), C(5, 5), C(2147483646, 2147483646), C(2147483647, kMax), C(2147483648u, kMax),
        C(0xFFFFFFFFu, kMax), C(0x100000000u, kMax), C(0x100000005u, kMax),
        C(0x8000000000000000u, kMax), C(0x7FFFFFFFFFFFFFFFu, kMax), C(~0ull, kMax)}},
      {"CastInt64ToIntKernel",
       {},
       {C(I(-5000000000), kMin), C(I(-2147483649), kMin), C(I(-2147483648), kMin),
        C(I(-2147483647), I32(-2147483647)), C(2147483646, 2147483646), C(2147483647, kMax),
        C(2147483648u, kMax), C(5000000000u, kMax), C(I(INT64_MIN), kMin), C(I(INT64_MAX), kMax),
        C(0x100000000u, kMax), C(I(-0x100000000), kMin), C(I(-1), I32(-1)), C(0, 0)}},
      {"CastUInt32ToIntKernel",
       {},
       {C(0x80000000u, kMax), C(0x7FFFFFFFu, kMax), C(0x7FFFFFFEu, 0x7FFFFFFEu),
        C(0xFFFFFFFFu, kMax), C(0x80000001u, kMax), C(0, 0)}},
      {"CastUInt16ToIntKernel",
       {},
       {C(0xFFFF, 65535), C(0x8000, 32768), C(0x7FFF, 32767), C(0, 0)}},
      {"CastInt16ToIntKernel",
       {},
       {C(0xFFFF, I32(-1)), C(0x8000, I32(-32768)), C(0x7FFF, 32767), C(0, 0)}},
      {"CastUInt8ToIntKernel", {}, {C(0x80, 128), C(0xFF, 255), C(0x7F, 127), C(0, 0)}},
      {"CastInt8ToIntKernel", {}, {C(0x80, I32(-128)), C(0xFF, I32(-1)), C(0x7F, 127), C(0, 0)}},
      {"CastBoolToIntKernel", {}, {C(0, 0), C(1, 1), C(2, 1), C(0xFF, 1), C(0x80, 1)}},
      {"CastFloatToIntKernel",
       {},
       {C(F(2.9f), 2), C(F(-2.9f), I32(-2)), C(F(2147483520.0f), 2147483520), C(F(k2p31), kMin),
        C(F(-k2p31), kMin), C(F(-2147483904.0f), kMin), C(F(-2147483520.0f), I32(-2147483520)),
        C(0x7FC00000u, kMin), C(0xFFC00001u, kMin), C(0x7F800001u, kMin), C(F(kInf), kMin),
        C(F(-kInf), kMin), C(F(-0.0f), 0), C(F(0.5f), 0), C(F(-0.99f), 0), C(0x00000001u, 0),
        C(0x80000001u, 0), C(F(1e20f), kMin), C(F(-16777217.0f), I32(-16777216))}},
      {"CastIntToFloatKernel",
       {},
       {C(16777217, F(16777216.0f)), C(16777219, F(16777220.0f)),
        C(I32(-16777217), F(-16777216.0f)), C(2147483647, F(k2p31)), C(kMin, F(-k2p31)), C(0, 0),
        C(I32(-1), F(-1.0f)), C(2147483520, F(2147483520.0f)), C(2147483583, F(2147483520.0f)),
        C(2147483584, F(k2p31))}},
      {"CastDoubleToFloatKernel",
       {},
       {C(D(3e9), F(k2p31)),
        C(D(-3e9), F(-k2p31)),
        C(D(2147483647.0), F(k2p31)),
        C(D(2147483647.5), F(k2p31)),
        C(D(2147483520.0), F(2147483520.0f)),
        C(D(-2147483648.0), F(-k2p31)),
        C(D(-2147483649.0), F(-k2p31)),
        C(D(kInfD), F(k2p31)),
        C(D(-kInfD), F(-k2p31)),
        {0x7FF8000000000000u, 0, test::Want::nan},
        {0xFFF0000000000001u, 0, test::Want::nan},
        C(D(-0.0), F(-0.0f)),
        C(D(1e-50), 0),
        C(D(-1e-50), F(-0.0f)),
        C(D(1e-40), F(static_cast<float>(1e-40))),
        C(D(0x1p-149), 1),
        C(D(0x1p-150), 0),
        C(D(0x1.8p-150), 1),
        C(D(0.1), 0x3DCCCCCDu),
        C(D(1.0 + 0x1p-24), F(1.0f)),
        C(D(1.0 + 0x3p-24), F(1.0f + 0x1p-22f))}},
      // Ties to even, a NaN quotient and the clamps at both ends.
      {"QuantizeToUInt8Kernel",
       {P(1.0f), P(0)},
       {C(F(0.5f), 0), C(F(1.5f), 2), C(F(2.5f), 2), C(F(3.5f), 4), C(F(-3.0f), 0),
        C(F(300.0f), 255), C(F(255.5f), 255), C(F(254.5f), 254), C(F(-0.5f), 0), C(F(-0.0f), 0),
        C(0x7FC00000u, 0), C(0xFFC00000u, 0), C(F(kInf), 255), C(F(-kInf), 0)}},
      {"QuantizeToUInt8Kernel",
       {P(0.0f), P(0)},
       {C(F(2.0f), 255), C(F(-2.0f), 0), C(F(0.0f), 0), C(F(-0.0f), 0), C(0x00000001u, 255)}},
      {"QuantizeToUInt8Kernel",
       {P(1.0f), P(128)},
       {C(F(-200.0f), 0), C(F(100.0f), 228), C(F(-128.0f), 0), C(F(127.0f), 255), C(F(-128.5f), 0),
        C(F(-127.5f), 0), C(F(-126.5f), 2), C(F(126.5f), 254)}},
      // True division: 45.5 / 7 is the tie 6.5, rounded to 6; 45.5 times the float nearest
      // 1/7 rounds to just above 6.5, which would give 7.
      {"QuantizeToUInt8Kernel",
       {P(7.0f), P(0)},
       {C(F(45.5f), 6), C(F(52.5f), 8), C(F(17.5f), 2), C(F(1788.5f), 255)}},
      {"QuantizeToUInt8Kernel", {P(1.1f), P(0)}, {C(F(8.25f), 8)}},
      // zeroPoint beyond 0..255 is added as it stands, then clamped.
      {"QuantizeToUInt8Kernel", {P(1.0f), P(-10)}, {C(F(12.0f), 2), C(F(5.0f), 0)}},
      {"QuantizeToUInt8Kernel",
       {P(1.0f), P(300)},
       {C(F(-44.0f), 255), C(F(-45.0f), 255), C(F(-46.0f), 254)}},
      {"DequantizeUInt8Kernel",
       {P(0.5f), 128},
       {C(0, F(-64.0f)), C(255, F(63.5f)), C(128, F(0.0f)), C(127, F(-0.5f))}},
      {"DequantizeUInt8Kernel", {P(1.0f), 255}, {C(0, F(-255.0f)), C(255, 0)}},
      {"DequantizeUInt8Kernel", {P(kInf), 0}, {{0, 0, test::Want::nan}, C(1, F(kInf))}},
  };
  return t;
}

class ConvertKernels : public test::VariantSuite {};

TEST_P(ConvertKernels, CaseTables) {
  for (const test::CaseTable& table : tables()) test::expect_cases(variant(), table);
}

std::vector<uint64_t> every_value(uint64_t count) {
  std::vector<uint64_t> in(count);
  for (uint64_t i = 0; i < count; ++i) in[i] = i;
  return in;
}

// Every input of the 8- and 16-bit conversions, every half through both half kernels (with
// an exact conversion no result is subnormal, so the flush changes nothing).
TEST_P(ConvertKernels, EveryNarrowInput) {
  const test::Variant& v = variant();
  const auto sign_extend = [](int bits) {
    return
        [bits](uint64_t x) { return I32(static_cast<int32_t>(x << (32 - bits)) >> (32 - bits)); };
  };
  const auto same = [](uint64_t x) { return x; };
  expect_reference(v, "CastUInt16ToIntKernel", {}, every_value(65536), same);
  expect_reference(v, "CastInt16ToIntKernel", {}, every_value(65536), sign_extend(16));
  expect_reference(v, "CastUInt8ToIntKernel", {}, every_value(256), same);
  expect_reference(v, "CastInt8ToIntKernel", {}, every_value(256), sign_extend(8));
  expect_reference(v, "CastBoolToIntKernel", {}, every_value(256),
                   [](uint64_t x) { return uint64_t{x != 0}; });
  const auto half = [](uint64_t h) {
    return F(test::half_to_float_reference(static_cast<uint16_t>(h)));
  };
  expect_reference(v, "CastHalfToFloatKernel", {}, every_value(65536), half);
  expect_reference(v, "CastHalfToFloatFlushDenormalsKernel", {}, every_value(65536), half);
  for (const auto& [scale, zeroPoint] :
       {std::pair{0.05f, 128u}, {1.0f, 0u}, {-3.0f, 255u}, {1e38f, 7u}, {0x1p-140f, 200u}}) {
    expect_reference(
        v, "DequantizeUInt8Kernel", {P(scale), zeroPoint}, every_value(256), [&](uint64_t x) {
          const auto diff =
              static_cast<float>(static_cast<int32_t>(x) - static_cast<int32_t>(zeroPoint));
          return F(static_cast<float>(double{diff} * scale));
        });
  }
}

// Float-input conversions over a dense sweep of every float class (bits that are multiples of
// 65537, and the special values), and the others over random inputs of every magnitude.
TEST_P(ConvertKernels, DenseSweepsMatchReferences) {
  const test::Variant& v = variant();
  std::vector<uint64_t> floats;
  for (uint32_t i = 0; i < 65536; ++i) floats.push_back(i * 65537u);
  for (uint32_t s : test::special_float_bits()) floats.push_back(s);
  const auto fl = [](uint64_t x) { return test::float_of(static_cast<uint32_t>(x)); };

  expect_reference(v, "CastFloatToIntKernel", {}, floats, [&](uint64_t x) {
    const float f = fl(x);
    return f >= -k2p31 && f < k2p31 ? I32(static_cast<int32_t>(f)) : kMin;
  });
  expect_reference(v, "CastFloatToHalfKernel", {}, floats, [&](uint64_t x) -> uint64_t {
    const float f = fl(x);
    if (std::fpclassify(f) == FP_SUBNORMAL) return 0;
    return test::float_to_half_reference(
        std::isnan(f) ? f : std::fmin(std::fmax(f, -65504.0f), 65504.0f));
  });
  for (const auto& [scale, zeroPoint] :
       {std::pair{0.05f, 128}, {1.0f, 0}, {-0.5f, 3}, {1e-40f, 1}, {3e38f, 255}}) {
    expect_reference(
        v, "QuantizeToUInt8Kernel", {P(scale), P(zeroPoint)}, floats, [&](uint64_t x) -> uint64_t {
          const float sum = std::nearbyint(fl(x) / scale) + static_cast<float>(zeroPoint);
          if (!(sum > 0.0f)) return 0;
          return sum > 255.0f ? 255 : static_cast<uint64_t>(sum);
        });
  }

  test::Rng rng(32);
  std::vector<uint64_t> ints(20000);
  for (uint64_t& x : ints) x = rng.next32() >> (rng.next32() % 32);
  for (std::size_t i = 0; i < ints.size(); i += 3) ints[i] = static_cast<uint32_t>(-ints[i]);
  expect_reference(v, "CastIntToFloatKernel", {}, ints,
                   [](uint64_t x) { return F(static_cast<float>(static_cast<int32_t>(x))); });
  expect_reference(v, "CastUInt32ToIntKernel", {}, ints,
                   [](uint64_t x) { return x >= kMax ? kMax : x; });

  std::vector<uint64_t> wide(20000);
  for (uint64_t& x : wide) x = rng.next() >> (rng.next() % 64);
  for (std::size_t i = 0; i < wide.size(); i += 3) wide[i] = -wide[i];
  expect_reference(v, "CastInt64ToIntKernel", {}, wide, [](uint64_t x) {
    const auto s = static_cast<int64_t>(x);
    return s < -INT32_MAX ? kMin : s >= INT32_MAX ? kMax : I32(static_cast<int32_t>(s));
  });
  expect_reference(v, "CastUInt64ToIntKernel", {}, wide,
                   [](uint64_t x) { return x >= kMax ? kMax : x; });
  // Doubles of every exponent, both signs.
  std::vector<uint64_t> doubles(20000);
  for (uint64_t& x : doubles) x = rng.next();
  expect_reference(v, "CastDoubleToFloatKernel", {}, doubles, [](uint64_t x) {
    double d;
    std::memcpy(&d, &x, sizeof d);
    return F(d < -2147483648.0 ? -k2p31 : d > 2147483647.0 ? k2p31 : static_cast<float>(d));
  });
}

// Every half to float and back: each half's float gives the half again, and so do the floats
// either side of the midpoints with its neighbours; a midpoint goes to the even one. The
// reference is checked here too; the kernel gets infinities clamped to ±65504.
TEST_P(ConvertKernels, EveryHalfBothWays) {
  std::map<uint64_t, uint16_t> want;  // float bits -> the half they round to
  for (uint32_t h = 0; h <= 0xFFFF; ++h) {
    const auto half = static_cast<uint16_t>(h);
    const float f = test::half_to_float_reference(half);
    if (std::isnan(f)) continue;
    want[F(f)] = half;
    const uint32_t magnitude = h & 0x7FFFu;
    if (magnitude >= 0x7BFF) continue;
    // The midpoint with the next half away from zero (exact in binary32) and its neighbours.
    const auto up = static_cast<uint16_t>(h + 1);
    const float next = test::half_to_float_reference(up);
    const auto mid = static_cast<float>((double{f} + double{next}) / 2);
    want[F(mid)] = (magnitude & 1u) ? up : half;
    want[F(std::nextafter(mid, f))] = half;
    want[F(std::nextafter(mid, next))] = up;
  }
  std::vector<uint64_t> floats;
  for (const auto& [bits, half] : want) {
    floats.push_back(bits);
    ASSERT_EQ(
        test::hex_of(test::float_to_half_reference(test::float_of(static_cast<uint32_t>(bits))), 2),
        test::hex_of(half, 2))
        << "the reference at " << test::describe_bits(static_cast<uint32_t>(bits));
  }
  expect_reference(variant(), "CastFloatToHalfKernel", {}, floats, [&](uint64_t x) -> uint64_t {
    const uint16_t half = want.at(x);
    return (half & 0x7FFFu) == 0x7C00u ? half - 1u : half;  // ±infinity: ±65504
  });
}

INSTANTIATE_TEST_SUITE_P(Variants, ConvertKernels, test::variant_indices(),
                         test::variant_test_name);

// ---- Around the host's half conversions ----------------------------------------------------

// A host whose half_to_float gives subnormal floats for two halves and whose float_to_half
// returns the top 16 bits of the float it is given, so the test sees what the kernel passed.
float revealing_half_to_float(uint32_t h) {
  if (h == 0x0001u) return test::float_of(0x00000001u);
  if (h == 0x8001u) return test::float_of(0x80400000u);
  return test::half_to_float_reference(static_cast<uint16_t>(h));
}
uint16_t revealing_float_to_half(float x) { return static_cast<uint16_t>(test::bits_of(x) >> 16); }
HostFunction revealing_resolver(const char* name) {
  if (std::string(name) == "host.math.half_to_float")
    return reinterpret_cast<HostFunction>(&revealing_half_to_float);
  if (std::string(name) == "host.math.float_to_half")
    return reinterpret_cast<HostFunction>(&revealing_float_to_half);
  return host_function(name);
}

TEST(ConvertKernelsHost, HalfKernelsAroundTheHostsConversions) {
  // A separate image of the library, bound to the revealing host.
  const Library library = Library::open(test::library_path("libswath-scalar.so"), true);
  reinterpret_cast<InitializeFn>(library.symbol(SWATH_INITIALIZE))(&revealing_resolver);
  reinterpret_cast<SetupAbortFn>(library.symbol(SWATH_SETUP_ABORT))(&frame_chain_slot);
  Engine engine(EngineOptions{.threads = 2});
  const auto expect = [&](const char* kernel, const std::vector<Case>& cases) {
    const test::TypedRun run{test::kernel_named(kernel), {}};
    std::vector<uint64_t> in;
    for (const Case& c : cases) in.push_back(c.in);
    const std::vector<uint64_t> out =
        run.run(engine, library.entry(run.kernel), "revealing host", in, 0, 7);
    for (std::size_t i = 0; i < cases.size(); ++i)
      EXPECT_EQ(test::hex_of(out[i], 4), test::hex_of(cases[i].out, 4))
          << kernel << ", input " << test::hex_of(cases[i].in, 4);
  };
  expect("CastHalfToFloatKernel",
         {C(0x0001, 0x00000001u), C(0x8001, 0x80400000u), C(0x3C00, F(1.0f))});
  expect("CastHalfToFloatFlushDenormalsKernel",
         {C(0x0001, 0), C(0x8001, 0), C(0x3C00, F(1.0f)), C(0x8000, F(-0.0f)), C(0x7C00, F(kInf)),
          C(0x0400, F(0x1p-14f))});
  // Subnormals never reach the host; infinities and out-of-range values reach it clamped to
  // ±65504 (0x477FE000); -0, NaN and values in range reach it unchanged.
  expect("CastFloatToHalfKernel",
         {C(0x00000001u, 0), C(0x80000001u, 0), C(0x807FFFFFu, 0), C(F(kInf), 0x477F),
          C(F(-kInf), 0xC77F), C(F(70000.0f), 0x477F), C(F(65520.0f), 0x477F),
          C(F(-65504.5f), 0xC77F), C(F(-0.0f), 0x8000), C(0x7FC01234u, 0x7FC0),
          C(0xFF812345u, 0xFF81), C(F(1.0f), 0x3F80), C(0x00800000u, 0x0080)});
}

}  // namespace
}  // namespace swath

// The tables of fixed bits hold, for every kernel whose NaN results are fixed bit for bit, the
// cases where the two NaN rules that differ between x86-64 and AArch64 (whitebox/nan_rules_test)
// would show if the kernel met them: operands of an invalid operation (infinities, zeros,
// negative values), signalling and quiet NaN inputs with payloads, and, for kernels with float
// parameters, a signalling NaN parameter beside NaN inputs. FixedBits and OwnBits run those rows
// on every path of both architectures (AArch64's under emulation) against bits written on
// x86-64, so a kernel that met either rule would fail there; this test keeps the tables from
// losing the cases.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "support/bit_table.h"
#include "support/own_bits.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

bool nan_results_fixed(const KernelInfo& k) {
  return k.accuracy.nanBitsFixed || k.accuracy.cls == AccuracyClass::ulp;
}
bool float_in_float_out(const KernelInfo& k) {
  return k.arrays.size() == 2 && k.arrays[0].type == ElemType::f32 &&
         k.arrays[1].type == ElemType::f32 && !k.arrays[1].read();
}
bool is_signalling(uint32_t u) { return test::is_nan_bits(u) && !(u & 0x00400000u); }
// A payload other than the quiet bit.
bool has_payload(uint32_t u) { return (u & 0x003fffffu) != 0; }

// What a kernel's rows hold.
struct Cases {
  bool signallingNaNWithPayload = false, quietNaNWithPayload = false;
  bool infinities = false, zeros = false, negative = false;
  bool signallingParameterBesideNaNs = false;

  void add(uint32_t x, bool signallingParameter) {
    const uint32_t magnitude = x & 0x7fffffffu;
    if (test::is_nan_bits(x) && has_payload(x))
      (is_signalling(x) ? signallingNaNWithPayload : quietNaNWithPayload) = true;
    infinities |= magnitude == 0x7f800000u;
    zeros |= magnitude == 0;
    negative |= (x >> 31) && magnitude && magnitude < 0x7f800000u;
    signallingParameterBesideNaNs |= signallingParameter && test::is_nan_bits(x);
  }
};

TEST(NanCases, TheTablesHoldWhereEitherRuleWouldShow) {
  std::map<std::string, Cases> cases;
  for (const test::BitTableJob& j : test::read_bit_table(SWATH_TEST_DATA_DIR "/fixed_bits.txt")) {
    const KernelInfo* k = find_kernel(j.kernel);
    ASSERT_NE(k, nullptr) << j.kernel;
    if (!nan_results_fixed(*k) || !float_in_float_out(*k)) continue;
    bool signallingParameter = false;
    for (std::size_t p = 0; p < k->params.size(); ++p) {
      if (k->params[p].type != ParamType::f32) continue;
      uint32_t bits;
      const std::vector<std::byte> bytes = test::from_hex(j.params[p]);
      std::memcpy(&bits, bytes.data(), 4);
      signallingParameter |= is_signalling(bits);
    }
    const std::vector<std::byte> in = test::from_hex(j.arrays[0]);
    for (std::size_t i = 0; i + 4 <= in.size(); i += 4) {
      uint32_t x;
      std::memcpy(&x, in.data() + i, 4);
      cases[j.kernel].add(x, signallingParameter);
    }
  }
  test::OwnBitsTable own;
  std::string error;
  ASSERT_TRUE(
      test::read_own_bits(std::string(SWATH_TEST_DATA_DIR) + "/" + test::kOwnBitsFile, own, error))
      << error;
  for (std::size_t c = 0; c < own.kernels.size(); ++c) {
    const KernelInfo* k = find_kernel(own.kernels[c]);
    ASSERT_NE(k, nullptr) << own.kernels[c];
    if (!nan_results_fixed(*k)) continue;
    for (std::size_t i = 0; i < own.inputs.size(); ++i)
      cases[own.kernels[c]].add(own.inputs[i], false);
  }

  int kernels = 0;
  for (const KernelInfo& k : kernel_table()) {
    if (!nan_results_fixed(k) || !float_in_float_out(k)) continue;
    ++kernels;
    SCOPED_TRACE(std::string(k.name));
    ASSERT_TRUE(cases.count(std::string(k.name))) << "no row in either table";
    const Cases& c = cases[std::string(k.name)];
    EXPECT_TRUE(c.signallingNaNWithPayload) << "no signalling NaN input with a payload";
    EXPECT_TRUE(c.infinities && c.zeros && c.negative) << "no operands of an invalid operation";
    bool floatParameter = false;
    for (const ParamInfo& p : k.params) floatParameter |= p.type == ParamType::f32;
    if (floatParameter) {
      EXPECT_TRUE(c.quietNaNWithPayload) << "no quiet NaN input with a payload";
      EXPECT_TRUE(c.signallingParameterBesideNaNs) << "no signalling NaN parameter beside NaNs";
    }
  }
  EXPECT_GE(kernels, 20);
}

}  // namespace
}  // namespace swath

// The kernels whose results are fixed bit for bit write the same bits on every path of every CPU
// family: the jobs of tests/data/fixed_bits.txt (support/bit_table.h), written on x86-64, run on
// every library variant of the machine the suite runs on (under emulation, AArch64's) and give
// the table's bits, NaN signs and payloads included where the kernel fixes them.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "support/bit_table.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

const std::vector<test::BitTableJob>& table() {
  static const std::vector<test::BitTableJob> jobs =
      test::read_bit_table(SWATH_TEST_DATA_DIR "/fixed_bits.txt");
  return jobs;
}

// Every fixed kernel of the kernel table has its jobs in the table, one per parameter set.
TEST(FixedBits, TheTableCoversEveryFixedKernel) {
  std::set<std::string> listed;
  for (const test::BitTableJob& j : table()) {
    listed.insert(j.kernel);
    EXPECT_TRUE(j.source == "reference" || j.source == "x86-scalar") << j.kernel << " " << j.source;
  }
  int fixed = 0;
  for (const KernelInfo& k : kernel_table()) {
    if (k.accuracy.cls != AccuracyClass::exact && k.accuracy.cls != AccuracyClass::ulp) continue;
    ++fixed;
    EXPECT_TRUE(listed.count(std::string(k.name))) << k.name << " has no job in the table";
  }
  EXPECT_GE(fixed, 40);
}

class FixedBits : public test::VariantSuite {};

TEST_P(FixedBits, EveryJobWritesTheTablesBits) {
  int jobs = 0;
  for (const test::BitTableJob& j : table()) {
    const KernelInfo* k = find_kernel(j.kernel);
    ASSERT_NE(k, nullptr) << j.kernel << " is no kernel of the table";
    if (!library()->built(*k)) continue;
    SCOPED_TRACE(j.kernel + ", parameter set " + std::to_string(j.paramSet) + ", bits from " +
                 j.source);
    test::GenericJob actual(*k, j.length, 1, j.paramSet), expected(*k, j.length, 1, j.paramSet);
    // The parameter set still gives the values the table was written with.
    ASSERT_EQ(j.params.size(), k->params.size());
    for (std::size_t p = 0; p < k->params.size(); ++p) {
      const ParamInfo& info = k->params[p];
      const bool byte = info.type == swath::ParamType::u8 || info.type == swath::ParamType::b8;
      EXPECT_EQ(test::to_hex(actual.record.data() + info.offset, byte ? 1 : 4), j.params[p])
          << info.name;
    }
    std::size_t next = 0;
    for (std::size_t a = 0; a < k->arrays.size(); ++a) {
      if (!actual.is_input(a)) continue;
      ASSERT_LT(next, j.arrays.size());
      const std::vector<std::byte> in = test::from_hex(j.arrays[next++]);
      ASSERT_LE(in.size(), actual.arrays[a].size());
      std::memcpy(actual.arrays[a].data(), in.data(), in.size());
      std::memcpy(expected.arrays[a].data(), in.data(), in.size());
    }
    ASSERT_EQ(next + 1, j.arrays.size()) << "the table's arrays do not match the kernel's";
    const std::vector<std::byte> out = test::from_hex(j.arrays[next]);
    std::size_t at = 0;
    for (std::size_t a = 0; a < k->arrays.size(); ++a) {
      if (actual.is_input(a)) continue;
      const std::size_t bytes =
          static_cast<std::size_t>(j.length) * elem_type_size(k->arrays[a].type);
      ASSERT_LE(at + bytes, out.size());
      std::memcpy(expected.arrays[a].data(), out.data() + at, bytes);
      at += bytes;
    }
    ASSERT_EQ(at, out.size());
    // Ranges that split the job inside vectors and pairs.
    const JobResult r = engine()->run(*k, actual.job(), j.length, {.rangeSize = 37});
    ASSERT_TRUE(r.ok()) << r.describe();
    EXPECT_EQ(test::compare_outputs(expected, actual), "") << variant().label;
    ++jobs;
  }
  EXPECT_GE(jobs, 100);
}

INSTANTIATE_TEST_SUITE_P(Variants, FixedBits, test::variant_indices(), test::variant_test_name);

}  // namespace
}  // namespace swath

// Every kernel whose bits only our own algorithms fix gives, on every path, the bits of the
// checked-in table (tests/data/own_bits.txt, support/own_bits.h), which an exhaustively verified
// build wrote. A constant changed within reason (a coefficient with a digit off, a threshold
// moved) stays inside the accuracy bound, so only this table and the exhaustive label see it;
// a deliberate change of an algorithm regenerates the table (scripts/regenerate_own_bits.sh).
#include "support/own_bits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace swath {
namespace {

const char* const kRegenerate =
    "; if an algorithm changed on purpose, run scripts/regenerate_own_bits.sh";

const test::OwnBitsTable& table() {
  static const test::OwnBitsTable t = [] {
    test::OwnBitsTable read;
    std::string error;
    EXPECT_TRUE(test::read_own_bits(std::string(SWATH_TEST_DATA_DIR) + "/" + test::kOwnBitsFile,
                                    read, error))
        << error;
    return read;
  }();
  return t;
}

// The table has a column for every kernel the kernel table says is on our own math, and for no
// other: a kernel newly on our math is covered by regenerating the table.
TEST(OwnBits, CoversEveryKernelOnOurOwnMath) {
  std::vector<std::string> expected;
  for (const KernelInfo* k : test::own_bits_kernels()) expected.emplace_back(k->name);
  EXPECT_EQ(table().kernels, expected)
      << "the table's kernels are not the ones on our own math" << kRegenerate;
  EXPECT_GT(table().inputs.size(), 1000u);
}

class OwnBits : public test::VariantSuite {};

TEST_P(OwnBits, EveryPathGivesTheTablesBits) {
  const test::Variant& v = variant();
  const test::OwnBitsTable& t = table();
  for (std::size_t c = 0; c < t.kernels.size(); ++c) {
    const KernelInfo* k = find_kernel(t.kernels[c]);
    ASSERT_NE(k, nullptr) << t.kernels[c] << kRegenerate;
    if (!v.library->built(*k)) continue;
    // Ranges that end inside vectors and pairs of vectors, and a whole job at once.
    for (int32_t rangeSize : {1 << 20, 37}) {
      const std::vector<uint32_t> got = test::own_bits_run(*v.engine, *k, t.inputs, rangeSize);
      ASSERT_EQ(got.size(), t.inputs.size()) << k->name << " failed on " << v.label;
      int wrong = 0;
      for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] == t.outputs[c][i]) continue;
        if (++wrong <= 3) {
          ADD_FAILURE() << k->name << " on " << v.label << " at "
                        << test::describe_bits(t.inputs[i]) << ": " << test::describe_bits(got[i])
                        << ", the table has " << test::describe_bits(t.outputs[c][i])
                        << kRegenerate;
        }
      }
      EXPECT_EQ(wrong, 0) << k->name << " on " << v.label << ": results not the table's bits";
    }
    const std::vector<uint32_t> wide =
        test::own_bits_run(*v.engine, *k, test::own_bits_wide_sample(), 1 << 12);
    EXPECT_EQ(test::own_bits_digest(wide), t.digests[c])
        << k->name << " on " << v.label
        << ": the bits over the wide sample are not the ones the table's digest was taken of"
        << kRegenerate;
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, OwnBits, test::variant_indices(), test::variant_test_name);

}  // namespace
}  // namespace swath

// The same bits whatever the ranges: on each vector library, every built kernel gives identical
// output for one input array under several range sizes, thread counts and a random schedule;
// and the AVX2 and AVX-512 libraries agree bit for bit. A NaN result's sign and payload count
// only where the kernel fixes them: where two NaNs meet in one operation the compiler may order
// the operands differently in different loop bodies, and SLEEF's forms return different NaNs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

constexpr int64_t kLength = 5003;

// Ranges of random lengths (1 to 300) dealt to `workers` workers at random.
std::vector<std::vector<ElementRange>> random_schedule(int64_t n, int workers, uint64_t seed) {
  test::Rng rng(seed);
  std::vector<std::vector<ElementRange>> schedule(static_cast<std::size_t>(workers));
  for (int64_t at = 0; at < n;) {
    const int64_t len = std::min<int64_t>(n - at, 1 + static_cast<int64_t>(rng.below(300)));
    schedule[rng.below(static_cast<uint64_t>(workers))].push_back(
        {static_cast<int32_t>(at), static_cast<int32_t>(at + len)});
    at += len;
  }
  return schedule;
}

class Reproducible : public test::VariantSuite {};

INSTANTIATE_TEST_SUITE_P(VectorVariants, Reproducible, ::testing::Values(1, 2),
                         test::variant_test_name);

TEST_P(Reproducible, RangeSizesThreadCountsAndSchedulesGiveTheSameBits) {
  const test::Variant& v = variant();
  std::vector<RunOptions> runs;
  for (int32_t size : {1, 7, 63, 64, 65, 1000, static_cast<int32_t>(kLength)}) {
    for (int threads : {1, 2, 4}) runs.push_back({.threads = threads, .rangeSize = size});
  }
  runs.push_back({.schedule = random_schedule(kLength, 3, 99)});
  for (const KernelInfo& k : kernel_table()) {
    if (!v.library->built(k)) continue;
    SCOPED_TRACE(std::string(k.name));
    test::GenericJob first(k, kLength, 31);
    ASSERT_TRUE(v.engine->run(k, first.job(), kLength, {.threads = 1}).ok());
    const std::vector<std::byte> expected = first.outputs();
    for (const RunOptions& options : runs) {
      test::GenericJob again(k, kLength, 31);
      ASSERT_TRUE(v.engine->run(k, again.job(), kLength, options).ok());
      const std::string differences = test::compare_outputs(first, again);
      ASSERT_TRUE(differences.empty())
          << "range size " << options.rangeSize << ", " << options.threads << " threads"
          << (options.schedule.empty() ? "" : ", random schedule") << ": " << differences;
    }
  }
}

TEST(Reproducible, Avx2AndAvx512LibrariesGiveTheSameBits) {
  const test::Variant& avx2 = test::library_variants()[1];
  const test::Variant& widest = test::library_variants()[2];
  if (!avx2.available) GTEST_SKIP() << "no AVX2 path: " << avx2.whyNot;
  if (!test::cpu_has_avx512()) GTEST_SKIP() << "the CPU has no AVX-512 path to compare";
  for (const KernelInfo& k : kernel_table()) {
    if (!widest.library->built(k)) continue;
    SCOPED_TRACE(std::string(k.name));
    for (int set = 0; set < (k.params.empty() ? 1 : test::param_set_count()); ++set) {
      test::GenericJob a(k, kLength, 77 + set, set), b(k, kLength, 77 + set, set);
      ASSERT_TRUE(avx2.engine->run(k, a.job(), kLength).ok());
      ASSERT_TRUE(widest.engine->run(k, b.job(), kLength).ok());
      const std::string differences = test::compare_outputs(a, b);
      EXPECT_TRUE(differences.empty()) << "parameter set " << set << ": " << differences;
    }
  }
}

}  // namespace
}  // namespace swath

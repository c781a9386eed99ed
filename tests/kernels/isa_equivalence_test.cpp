// The vector paths give the scalar path's bits for every built kernel whose steps are exact,
// on the same inputs (every special class, in random lanes), through libswath-scalar.so,
// libswath-avx2.so and libswath.so (AArch64: libswath-scalar.so and libswath.so). Kernels bounded
// by an accuracy instead are judged against the true function on each path (kernel_matrix_test),
// never against another path.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

// Odd, so ranges end inside vectors and blocks.
constexpr int64_t kLength = 4099;
constexpr int32_t kRangeSize = 333;

void expect_matches_scalar(const test::Variant& vector) {
  const test::Variant& scalar = test::library_variants()[0];
  int compared = 0;
  for (const KernelInfo& k : kernel_table()) {
    if (!scalar.library->built(k) || k.accuracy.cls != AccuracyClass::exact) continue;
    ASSERT_TRUE(vector.library->built(k)) << k.name << " is built in the scalar variant only";
    for (int set = 0; set < (k.params.empty() ? 1 : test::param_set_count()); ++set) {
      test::GenericJob reference(k, kLength, 1234 + set, set);
      test::GenericJob candidate(k, kLength, 1234 + set, set);
      const JobResult a =
          scalar.engine->run(k, reference.job(), kLength, {.rangeSize = kRangeSize});
      const JobResult b =
          vector.engine->run(k, candidate.job(), kLength, {.rangeSize = kRangeSize});
      ASSERT_TRUE(a.ok() && b.ok()) << k.name << ": " << a.describe() << " / " << b.describe();
      EXPECT_EQ(test::compare_outputs(reference, candidate), "")
          << vector.label << " against scalar, parameter set " << set;
    }
    ++compared;
  }
  EXPECT_GE(compared, 14);
}

#if defined(__aarch64__)
TEST(IsaEquivalence, NeonMatchesScalar) { expect_matches_scalar(test::library_variants()[1]); }
#else
TEST(IsaEquivalence, Avx2MatchesScalar) {
  const test::Variant& v = test::library_variants()[1];
  if (!v.available) GTEST_SKIP() << "no AVX2 path to compare: " << v.whyNot;
  expect_matches_scalar(v);
}

TEST(IsaEquivalence, WidestPathMatchesScalar) {
  if (!test::cpu_has_avx512())
    GTEST_SKIP() << "the CPU has no AVX-512; libswath.so runs the AVX2 path, compared above";
  expect_matches_scalar(test::library_variants()[2]);
}
#endif

}  // namespace
}  // namespace swath

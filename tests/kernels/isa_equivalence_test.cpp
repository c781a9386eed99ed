// The vector paths give the scalar path's bits for every built kernel that computes with nothing
// but its own steps and our own functions, on the same inputs (every special class, in random
// lanes; NaN inputs against NaN parameters), bit for bit, NaN payloads included, through
// libswath-scalar.so, libswath-avx2.so and libswath.so (AArch64: libswath-scalar.so and
// libswath.so): the exact kernels, the
// kernels bounded by an accuracy that are our own algorithms (the ULP class of the kernel
// table), and the steps kernels whose functions all are ours (each the function of a ULP-class
// row). The kernels that call SLEEF are judged against the true function on each path
// (kernel_matrix_test), never against another path.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

// Odd, so ranges end inside vectors and blocks.
constexpr int64_t kLength = 4099;
constexpr int32_t kRangeSize = 333;

// True for a function of a ULP-class row: one of our own, the same bits on every path.
bool ours(std::string_view function) {
  for (const KernelInfo& k : kernel_table()) {
    if (k.accuracy.cls == AccuracyClass::ulp && k.accuracy.function == function) return true;
  }
  return false;
}

bool same_bits_on_every_path(const KernelInfo& k) {
  switch (k.accuracy.cls) {
    case AccuracyClass::exact:
    case AccuracyClass::ulp:
      return true;
    case AccuracyClass::sleef:
      return false;
    case AccuracyClass::steps: {
      std::istringstream functions{std::string(k.accuracy.function)};
      for (std::string f; functions >> f;) {
        if (!ours(f)) return false;
      }
      return true;
    }
  }
  return false;
}

void expect_matches_scalar(const test::Variant& vector) {
  const test::Variant& scalar = test::library_variants()[0];
  int compared = 0;
  for (const KernelInfo& k : kernel_table()) {
    if (!scalar.library->built(k) || !same_bits_on_every_path(k)) continue;
    ASSERT_TRUE(vector.library->built(k)) << k.name << " is built in the scalar variant only";
    for (int set = 0; set < (k.params.empty() ? 1 : test::param_set_count()); ++set) {
      test::GenericJob reference(k, kLength, 1234 + set, set);
      test::GenericJob candidate(k, kLength, 1234 + set, set);
      const JobResult a =
          scalar.engine->run(k, reference.job(), kLength, {.rangeSize = kRangeSize});
      const JobResult b =
          vector.engine->run(k, candidate.job(), kLength, {.rangeSize = kRangeSize});
      ASSERT_TRUE(a.ok() && b.ok()) << k.name << ": " << a.describe() << " / " << b.describe();
      EXPECT_EQ(test::compare_outputs(reference, candidate, 0, /*nanBits=*/true), "")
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

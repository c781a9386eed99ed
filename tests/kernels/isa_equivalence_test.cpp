// The vector paths give the scalar path's bits for every built kernel whose steps are exact
// or whose functions are all our own (kernels/math/, the hyperbolics), on the same inputs
// (every special class, in random lanes; NaN inputs against NaN parameters), bit for bit, NaN
// payloads included, through libswath-scalar.so, libswath-avx2.so and libswath.so (AArch64:
// libswath-scalar.so and libswath.so). The kernels that still call SLEEF are judged against the
// true function on each path (kernel_matrix_test), never against another path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>

#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

// The functions the kernels call that are ours, by the kernel table's names: every path gives
// the same bits for them.
constexpr std::string_view kOwnFunctions[] = {"exp", "log", "log2", "log10"};

// Exact kernels, the kernels of one function within a bound of ours (ULP class, the hyperbolics),
// and the SLEEF-named and steps kernels all of whose functions are ours.
bool same_bits_everywhere(const KernelInfo& k) {
  if (k.accuracy.cls == AccuracyClass::exact || k.accuracy.cls == AccuracyClass::ulp) return true;
  std::istringstream words{std::string(k.accuracy.function)};
  std::string fn;
  int count = 0;
  while (words >> fn) {
    if (std::find(std::begin(kOwnFunctions), std::end(kOwnFunctions), fn) ==
        std::end(kOwnFunctions))
      return false;
    ++count;
  }
  return count > 0;
}

// The first output element whose bytes differ, NaN payloads included; "" where none does.
std::string first_byte_difference(const test::GenericJob& a, const test::GenericJob& b) {
  for (std::size_t i = 0; i < a.arrays.size(); ++i) {
    if (a.is_input(i)) continue;
    const std::size_t size = elem_type_size(a.elem_type(i));
    for (std::size_t at = 0; at < a.arrays[i].size(); at += size) {
      uint32_t x = 0, y = 0;
      if (std::memcmp(&a.arrays[i][at], &b.arrays[i][at], size) == 0) continue;
      std::memcpy(&x, &a.arrays[i][at], std::min<std::size_t>(size, 4));
      std::memcpy(&y, &b.arrays[i][at], std::min<std::size_t>(size, 4));
      std::ostringstream out;
      out << "element " << at / size << ": " << std::hex << x << " against " << y;
      return out.str();
    }
  }
  return "";
}

// Odd, so ranges end inside vectors and blocks.
constexpr int64_t kLength = 4099;
constexpr int32_t kRangeSize = 333;

void expect_matches_scalar(const test::Variant& vector) {
  const test::Variant& scalar = test::library_variants()[0];
  int compared = 0;
  for (const KernelInfo& k : kernel_table()) {
    if (!scalar.library->built(k) || !same_bits_everywhere(k)) continue;
    // A function's NaN is the same on every path; the steps' own NaNs, like the exact kernels',
    // are fixed only where the table says so (the scalar path's compiler may commute a product
    // of two NaNs, such as Erf's a * -a).
    const bool oneFunction =
        k.accuracy.cls == AccuracyClass::sleef || k.accuracy.cls == AccuracyClass::ulp;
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
      if (oneFunction) {
        EXPECT_EQ(first_byte_difference(reference, candidate), "")
            << k.name << ", NaNs included: " << vector.label << " against scalar";
      }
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

// The case-table runner every family suite relies on: it fails on a wrong expectation of each
// kind, for float, integer and generated elements, in both of its passes, and holds a kernel's
// reference steps to the table as well; it passes a right table; and the class judge tells a
// result within its bound from one outside it.
#include "support/kernel_cases.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/accuracy_class.h"
#include "support/test_support.h"
#include "support/typed_run.h"

namespace swath::test {
namespace {

// Whether `text` holds `part`; a failure shows the whole text.
::testing::AssertionResult contains(const std::string& text, const std::string& part) {
  if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no \"" << part << "\" in: " << text;
}

// The messages of the failures `f` reports, which are kept from the test itself.
std::vector<std::string> failures_of(const std::function<void()>& f) {
  ::testing::TestPartResultArray results;
  {
    const ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    f();
  }
  std::vector<std::string> messages;
  for (int i = 0; i < results.size(); ++i)
    messages.push_back(results.GetTestPartResult(i).message());
  return messages;
}

TEST(KernelCases, FailOnEachKindOfWrongExpectation) {
  const Variant& scalar = library_variants()[0];
  const struct {
    CaseTable table;
    const char* message;
  } wrong[] = {
      {{"NegKernel", 0, 0, {exactly(1.5f, 1.5f)}}, "expected 0x3FC00000"},
      {{"NegKernel", 0, 0, {a_nan(1.0f)}}, "expected a NaN"},
      {{"ExpKernel", 0, 0, {about(1.0f, 2.7f)}}, "expected about"},
      {{"AffineKernel", 2.0f, 1.0f, {exactly(3.0f, 6.0f)}}, "expected 0x40C00000"},
      {{"NegIntKernel", {}, {{5, 5}}}, "expected 0x00000005"},
      {{"CastInt8ToIntKernel", {}, {{0xFF, 0xFF}}}, "input 0xFF gave 0xFFFFFFFF"},
  };
  for (const auto& w : wrong) {
    std::vector<std::string> failures = failures_of([&] { expect_cases(scalar, w.table); });
    ASSERT_FALSE(failures.empty()) << w.table.kernel;
    // An exact kernel's reference is held to the table first, and fails it too.
    const bool exact = kernel_named(w.table.kernel).accuracy.cls == AccuracyClass::exact;
    if (exact) {
      EXPECT_TRUE(contains(failures.front(), "the reference of " + std::string(w.table.kernel)))
          << failures.front();
      failures.erase(failures.begin());
      ASSERT_FALSE(failures.empty()) << w.table.kernel;
    }
    EXPECT_TRUE(contains(failures.front(), w.message));
    EXPECT_TRUE(contains(failures.front(), "ranges of 150"));
    EXPECT_TRUE(contains(failures.back(), "ranges of 1,"));
  }
  const std::vector<std::string> generated = failures_of([&] {
    expect_cases(scalar, {"RangeIntKernel", {P(0), P(1)}, {{3, 4}}});
  });
  ASSERT_EQ(generated.size(), 2u);
  EXPECT_TRUE(contains(generated[0], "the reference of RangeIntKernel"));
  EXPECT_TRUE(contains(generated[0], "input 3 gave 0x00000003"));
  EXPECT_TRUE(contains(generated[1], "input 3 gave 0x00000003"));

  const std::vector<std::string> none = failures_of([&] {
    expect_cases(scalar, {"NegKernel", 0, 0, {exactly(1.5f, -1.5f), a_nan(kNaN)}});
    expect_cases(scalar, {"ExpKernel", 0, 0, {about(1.0f, 2.7182817f)}});
    expect_cases(scalar, {"RangeIntKernel", {P(0), P(1)}, {{3, 3}}});
  });
  EXPECT_TRUE(none.empty()) << none.front();
}

TEST(AccuracyClass, WithinTheBoundOrCorrectlyRoundedOnly) {
  const KernelInfo& exp = kernel_named("ExpKernel");
  const std::vector<std::byte> record = TypedRun{exp, {}}.record();
  EXPECT_EQ(outside_class(exp, record.data(), 0.0f, 1.0f), "");
  EXPECT_EQ(outside_class(exp, record.data(), 1.0f, 2.7182817f), "");
  EXPECT_TRUE(contains(outside_class(exp, record.data(), 0.0f, float_of(0x3F800004u)),
                       "4 ulp from the true exp"));
  EXPECT_NE(outside_class(exp, record.data(), 0.0f, kNaN), "");
}

}  // namespace
}  // namespace swath::test

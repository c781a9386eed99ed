// One matrix for every kernel, expanded from the kernel table: every built kernel, on every
// library variant, over lengths 1 to 129 (every remainder of the widest block, 64 elements, and
// then some) and a few long ones, with separate arrays, in place and with the output one element
// ahead of the input where the element sizes allow. Each path is judged on its own:
// - exact kernels: the bits of one-element-at-a-time evaluation on the scalar library;
// - SLEEF and ULP kernels: within the class's bound of the true function (MPFR reference);
// - steps kernels: what the steps give for SLEEF values within their bounds.
// A new kernel is covered by its table row and its op; nothing here names a kernel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "support/accuracy_class.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

enum class Layout { separate, inPlace, outputOneAhead };

const char* layout_name(Layout l) {
  switch (l) {
    case Layout::separate:
      return "separate arrays";
    case Layout::inPlace:
      return "in place";
    case Layout::outputOneAhead:
      return "output one element ahead";
  }
  return "?";
}

// One plain array read and one plain array written, of the same element size: the layouts that
// overlap them are allowed.
bool overlap_allowed(const KernelInfo& k) {
  return k.arrays.size() == 2 && !k.arrays[0].checked && !k.arrays[1].checked &&
         k.arrays[0].role == ArrayRole::in && k.arrays[1].role == ArrayRole::out &&
         elem_type_size(k.arrays[0].type) == elem_type_size(k.arrays[1].type);
}

std::vector<int64_t> lengths() {
  std::vector<int64_t> n;
  for (int64_t i = 1; i <= 129; ++i) n.push_back(i);
  for (int64_t i : {1000, 4099, 65543}) n.push_back(i);
  return n;
}

// A job of kernel k over n elements laid out as `layout`: the input in arrays[0] and, when the
// layout overlaps them, the output in the same buffer.
struct MatrixJob {
  test::GenericJob job;
  std::byte* output = nullptr;  // element 0 of the (single) written array, when overlapping

  MatrixJob(const KernelInfo& k, int64_t n, Layout layout) : job(k, n, 977 + n) {
    if (layout == Layout::separate) return;
    const std::size_t size = elem_type_size(k.arrays[0].type);
    // The input's padding (64 bytes) holds the element the one-ahead layout writes past n.
    output = job.arrays[0].data() + (layout == Layout::outputOneAhead ? size : 0);
    std::memcpy(job.record.data() + k.arrays[1].offset, &output, sizeof output);
  }

  // The bytes of every written array, as they stand after the run.
  std::vector<std::byte> written() const {
    if (output == nullptr) return job.outputs();
    const std::size_t bytes =
        static_cast<std::size_t>(job.length) * elem_type_size(job.kernel->arrays[1].type);
    return {output, output + bytes};
  }
};

// For exact kernels: the scalar library, one element per range, ascending, on one worker.
std::vector<std::byte> one_at_a_time(const KernelInfo& k, int64_t n, Layout layout) {
  MatrixJob reference(k, n, layout);
  RunOptions each;
  each.schedule.resize(1);
  for (int32_t i = 0; i < n; ++i) each.schedule[0].push_back({i, i + 1});
  const JobResult r = test::library_variants()[0].engine->run(k, reference.job.job(), n, each);
  EXPECT_TRUE(r.ok()) << r.describe();
  return reference.written();
}

bool same_element(const std::byte* a, const std::byte* b, ElemType type, bool nanBitsFixed) {
  const std::size_t size = elem_type_size(type);
  if (std::memcmp(a, b, size) == 0) return true;
  if (nanBitsFixed || type != ElemType::f32) return false;
  uint32_t x, y;
  std::memcpy(&x, a, 4);
  std::memcpy(&y, b, 4);
  return test::is_nan_bits(x) && test::is_nan_bits(y);
}

// One case per library variant and table row.
class KernelMatrix : public ::testing::TestWithParam<std::tuple<int, int>> {
 protected:
  void SetUp() override {
    variant_ = &test::library_variants()[static_cast<std::size_t>(std::get<0>(GetParam()))];
    kernel_ = &kernel_table()[static_cast<std::size_t>(std::get<1>(GetParam()))];
    if (!variant_->available) GTEST_SKIP() << variant_->label << " not run: " << variant_->whyNot;
    if (!variant_->library->built(*kernel_)) GTEST_SKIP() << kernel_->name << " is not built";
  }

  void check(const KernelInfo& k, int64_t n, Layout layout) {
    MatrixJob candidate(k, n, layout);
    const std::vector<std::byte> inputs =
        candidate.job.arrays.empty() ? std::vector<std::byte>{} : candidate.job.arrays[0];
    // One worker, ranges that end inside blocks for the long lengths.
    const JobResult r =
        variant_->engine->run(k, candidate.job.job(), n, {.threads = 1, .rangeSize = 1000});
    ASSERT_TRUE(r.ok()) << r.describe();
    const std::vector<std::byte> got = candidate.written();
    int reported = 0;
    if (k.accuracy.cls == AccuracyClass::exact) {
      const std::vector<std::byte> expected = one_at_a_time(k, n, layout);
      const ElemType type = k.output;
      const std::size_t size = elem_type_size(type);
      ASSERT_EQ(got.size(), expected.size());
      for (std::size_t e = 0; e < got.size() / size && reported < 5; ++e) {
        if (same_element(&got[e * size], &expected[e * size], type, k.accuracy.nanBitsFixed)) {
          continue;
        }
        uint64_t g = 0, x = 0;
        std::memcpy(&g, &got[e * size], size);
        std::memcpy(&x, &expected[e * size], size);
        ADD_FAILURE() << "element " << e << ": 0x" << std::hex << g << ", one at a time 0x" << x;
        ++reported;
      }
      return;
    }
    // The bounded classes are float in, float out.
    ASSERT_EQ(k.input, ElemType::f32);
    ASSERT_EQ(k.output, ElemType::f32);
    for (int64_t i = 0; i < n && reported < 5; ++i) {
      // With the output one ahead, element i reads what element i - 1 wrote.
      uint32_t xb, yb;
      if (layout == Layout::outputOneAhead && i > 0) {
        std::memcpy(&xb, &got[(i - 1) * 4], 4);
      } else {
        std::memcpy(&xb, &inputs[i * 4], 4);
      }
      std::memcpy(&yb, &got[i * 4], 4);
      const std::string why = test::outside_class(k, candidate.job.record.data(),
                                                  test::float_of(xb), test::float_of(yb));
      if (why.empty()) continue;
      ADD_FAILURE() << "element " << i << ": input " << test::describe_bits(xb) << " gave "
                    << test::describe_bits(yb) << ": " << why;
      ++reported;
    }
  }

  const test::Variant* variant_ = nullptr;
  const KernelInfo* kernel_ = nullptr;
};

std::string case_name(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  const int variant = std::get<0>(info.param);
  return test::variant_test_name({variant, 0}) + "_" +
         std::string(kernel_table()[static_cast<std::size_t>(std::get<1>(info.param))].name);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KernelMatrix,
    ::testing::Combine(::testing::Values(0, 1, 2),
                       ::testing::Range(0, static_cast<int>(kernel_table().size()))),
    case_name);

TEST_P(KernelMatrix, EveryLengthEveryLayout) {
  const KernelInfo& k = *kernel_;
  for (Layout layout : {Layout::separate, Layout::inPlace, Layout::outputOneAhead}) {
    if (layout != Layout::separate && !overlap_allowed(k)) continue;
    for (int64_t n : lengths()) {
      SCOPED_TRACE(testing::Message() << n << " elements, " << layout_name(layout));
      check(k, n, layout);
      if (HasFailure()) return;  // the first failing case says enough
    }
  }
}

}  // namespace
}  // namespace swath

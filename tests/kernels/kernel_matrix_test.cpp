// One matrix for every kernel, expanded from the kernel table: every built kernel, on every
// library variant, over lengths 1 to 129 (every remainder of the widest block, 64 elements, and
// then some) and a few long ones, with separate arrays, in place and with the output one element
// ahead of the input where the element sizes allow, one long range far into a long job at
// several alignments, and, for a kernel with parameters, every parameter set. Each
// path is judged on its own against the row's reference in accuracy/, written apart from the
// kernels:
// - exact kernels: the bits of the reference steps (a NaN as any NaN where the row leaves NaN
//   bits open);
// - SLEEF and ULP kernels: within the class's bound of the reference's true function (MPFR);
// - steps kernels: what the reference steps give for SLEEF values within their bounds.
// The inputs include the reference's edges (where its steps change course) and the kernel's
// parameters, with their neighbours. A row without a reference fails. Nothing here names a
// kernel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "accuracy/kernel_reference.h"
#include "support/accuracy_class.h"
#include "support/reference_outputs.h"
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

// With SWATH_MATRIX_SAMPLE=1 (CI's emulated AArch64 run, where every length costs a hundred
// times its native time) a sample that still ends a job in every loop shape of every path: before
// the first vector, inside and just after one vector and one paired step of the long chains
// (4 and 16 elements on NEON, 8 and 16 on AVX2, 16 and 64 on AVX-512), and in the tail of a long
// run of each.
bool sampled() {
  const char* sample = std::getenv("SWATH_MATRIX_SAMPLE");
  return sample && std::string(sample) == "1";
}

std::vector<int64_t> lengths() {
  if (sampled())
    return {1,  2,  3,  4,  5,  7,  8,   9,   15,   16,   17,
            31, 32, 33, 63, 64, 65, 127, 129, 1000, 4099, 65543};
  std::vector<int64_t> n;
  for (int64_t i = 1; i <= 129; ++i) n.push_back(i);
  for (int64_t i : {1000, 4099, 65543}) n.push_back(i);
  return n;
}

// The values the reference says its steps turn at, and the kernel's float parameters, each
// with its negation and the floats either side of both.
std::vector<uint32_t> edge_inputs(const KernelInfo& k, const test::KernelReference& reference,
                                  const std::vector<std::byte>& record) {
  std::vector<float> points(reference.edges.begin(), reference.edges.end());
  for (const ParamInfo& p : k.params) {
    if (p.type != ParamType::f32) continue;
    float value;
    std::memcpy(&value, record.data() + p.offset, sizeof value);
    points.push_back(value);
  }
  std::vector<uint32_t> out;
  for (float point : points) {
    for (float v : {point, -point}) {
      out.push_back(test::bits_of(v));
      out.push_back(test::bits_of(std::nextafter(v, -INFINITY)));
      out.push_back(test::bits_of(std::nextafter(v, INFINITY)));
    }
  }
  return out;
}

// A job of kernel k over n elements laid out as `layout`: the input in arrays[0] and, when the
// layout overlaps them, the output in the same buffer. A float input holds the reference's
// edges at positions that move with n, as many as fit in half of it.
struct MatrixJob {
  test::GenericJob job;
  std::byte* output = nullptr;  // element 0 of the (single) written array, when overlapping

  MatrixJob(const KernelInfo& k, int64_t n, Layout layout, int paramSet,
            const test::KernelReference& reference)
      : job(k, n, 977 + n + 7919 * paramSet, paramSet) {
    if (!k.arrays.empty() && job.is_input(0) && k.arrays[0].type == ElemType::f32) {
      const std::vector<uint32_t> edges = edge_inputs(k, reference, job.record);
      const std::size_t fit = std::min(edges.size(), static_cast<std::size_t>(n / 2));
      for (std::size_t e = 0; e < fit; ++e) {
        const std::size_t at =
            (e * 7 + static_cast<std::size_t>(n) * 3) % static_cast<std::size_t>(n);
        const uint32_t bits = edges[(e + static_cast<std::size_t>(n)) % edges.size()];
        std::memcpy(job.arrays[0].data() + at * 4, &bits, 4);
      }
    }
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

// A job whose arrays' element 0 lies `offset` elements before their buffers (nothing there is
// touched) and whose only range is its last `n` elements, which sit in the buffers, each array's
// `shift` elements in (each written array one more than the last with splitWritten).
struct FarPlacement {
  int64_t offset = 0;
  int64_t shift = 0;
  bool splitWritten = false;
};

int64_t shift_of(const test::GenericJob& job, std::size_t a, const FarPlacement& far) {
  int64_t shift = far.shift;
  for (std::size_t b = 0; far.splitWritten && b <= a; ++b) shift += job.kernel->arrays[b].written();
  return shift;
}

// Moves every array's elements `shift` in (the buffers' 64 bytes of padding hold them) and
// points the record `offset` elements before them; returns the job's length.
int64_t place_far(test::GenericJob& job, const FarPlacement& far) {
  const KernelInfo& k = *job.kernel;
  const int64_t length = far.offset + job.length;
  for (std::size_t a = 0; a < k.arrays.size(); ++a) {
    const auto size = static_cast<int64_t>(elem_type_size(job.elem_type(a)));
    std::byte* data = job.arrays[a].data();
    std::memmove(data + shift_of(job, a, far) * size, data, job.length * size);
    const uintptr_t zero = reinterpret_cast<uintptr_t>(data) +
                           static_cast<uintptr_t>((shift_of(job, a, far) - far.offset) * size);
    std::byte* field = job.record.data() + k.arrays[a].offset;
    if (k.arrays[a].checked) {
      CheckedBuffer b;
      std::memcpy(&b, field, sizeof b);
      b.elements = reinterpret_cast<void*>(zero);
      b.length = static_cast<int32_t>(length);
      b.maxIndex = static_cast<int32_t>(length - 1);
      std::memcpy(field, &b, sizeof b);
    } else {
      std::memcpy(field, &zero, sizeof zero);
    }
  }
  return length;
}

// Moves the written arrays' elements back to the start of their buffers.
void bring_back(test::GenericJob& job, const FarPlacement& far) {
  for (std::size_t a = 0; a < job.kernel->arrays.size(); ++a) {
    if (!job.kernel->arrays[a].written()) continue;
    const auto size = static_cast<int64_t>(elem_type_size(job.elem_type(a)));
    std::byte* data = job.arrays[a].data();
    std::memmove(data, data + shift_of(job, a, far) * size, job.length * size);
  }
}

// One case per library variant and table row.
class KernelMatrix : public ::testing::TestWithParam<std::tuple<int, int>> {
 protected:
  void SetUp() override {
    variant_ = &test::library_variants()[static_cast<std::size_t>(std::get<0>(GetParam()))];
    kernel_ = &kernel_table()[static_cast<std::size_t>(std::get<1>(GetParam()))];
    if (!variant_->available) GTEST_SKIP() << variant_->label << " not run: " << variant_->whyNot;
    if (!variant_->library->built(*kernel_)) GTEST_SKIP() << kernel_->name << " is not built";
    reference_ = test::reference_for(kernel_->name);
  }

  void check(const KernelInfo& k, int64_t n, Layout layout, int paramSet,
             const FarPlacement& far = {}) {
    MatrixJob candidate(k, n, layout, paramSet, *reference_);
    const MatrixJob before(k, n, layout, paramSet, *reference_);
    // One worker, ranges that end inside blocks for the long lengths.
    RunOptions options{.threads = 1, .rangeSize = 1000};
    int64_t length = n;
    if (far.offset > 0) {
      length = place_far(candidate.job, far);
      options.rangeSize = 0;
      options.schedule = {
          {ElementRange{static_cast<int32_t>(far.offset), static_cast<int32_t>(length)}}};
    }
    const JobResult r = variant_->engine->run(k, candidate.job.job(), length, options);
    if (far.offset > 0) bring_back(candidate.job, far);
    ASSERT_TRUE(r.ok()) << r.describe();
    const std::vector<std::byte> got = candidate.written();
    int reported = 0;
    if (k.accuracy.cls == AccuracyClass::exact) {
      const std::vector<std::byte> expected = test::reference_outputs(
          before.job, *reference_, layout == Layout::outputOneAhead, far.offset);
      ASSERT_EQ(got.size(), expected.size());
      std::size_t base = 0;
      for (const ArrayInfo& array : k.arrays) {
        if (!array.written()) continue;
        const std::size_t size = elem_type_size(array.type);
        for (std::size_t e = 0; e < static_cast<std::size_t>(n) && reported < 5; ++e) {
          const uint64_t g = test::element_at(got.data() + base, size, e);
          const uint64_t x = test::element_at(expected.data() + base, size, e);
          if (test::same_element(g, x, array.type, k.accuracy.nanBitsFixed)) continue;
          ADD_FAILURE() << array.name << "[" << e << "]: 0x" << std::hex << g
                        << ", the reference 0x" << x;
          ++reported;
        }
        base += static_cast<std::size_t>(n) * size;
      }
      return;
    }
    // The bounded classes are float in, float out.
    ASSERT_EQ(k.input, ElemType::f32);
    ASSERT_EQ(k.output, ElemType::f32);
    const std::byte* inputs = before.job.arrays[0].data();
    for (int64_t i = 0; i < n && reported < 5; ++i) {
      // With the output one ahead, element i reads what element i - 1 wrote.
      uint32_t xb, yb;
      if (layout == Layout::outputOneAhead && i > 0) {
        std::memcpy(&xb, &got[(i - 1) * 4], 4);
      } else {
        std::memcpy(&xb, inputs + i * 4, 4);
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
  const test::KernelReference* reference_ = nullptr;
};

std::string case_name(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  const int variant = std::get<0>(info.param);
  return test::variant_test_name({variant, 0}) + "_" +
         std::string(kernel_table()[static_cast<std::size_t>(std::get<1>(info.param))].name);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KernelMatrix,
    ::testing::Combine(test::variant_indices(),
                       ::testing::Range(0, static_cast<int>(kernel_table().size()))),
    case_name);

TEST_P(KernelMatrix, EveryLengthEveryLayout) {
  const KernelInfo& k = *kernel_;
  ASSERT_NE(reference_, nullptr) << k.name << " has no reference in accuracy/: write one";
  const bool bySteps =
      k.accuracy.cls == AccuracyClass::exact || k.accuracy.cls == AccuracyClass::steps;
  ASSERT_TRUE(bySteps ? reference_->steps != nullptr : reference_->function.has_value())
      << k.name << ": its reference in accuracy/ does not fit its class "
      << describe_accuracy(k.accuracy);
  for (Layout layout : {Layout::separate, Layout::inPlace, Layout::outputOneAhead}) {
    if (layout != Layout::separate && !overlap_allowed(k)) continue;
    for (int64_t n : lengths()) {
      SCOPED_TRACE(testing::Message() << n << " elements, " << layout_name(layout));
      check(k, n, layout, 0);
      if (HasFailure()) return;  // the first failing case says enough
    }
  }
  // Far into a long job (64M elements in), one range of more than 64 KiB of every written array:
  // where the maps and generators write with stores that bypass the cache, whatever the outputs'
  // alignment: the first vectors', one for every written array, or a different one for each
  // (which writes through the cache).
  for (const FarPlacement& far :
       {FarPlacement{int64_t{1} << 26, 0, false}, FarPlacement{int64_t{1} << 26, 1, false},
        FarPlacement{(int64_t{1} << 26) + 3, 5, false}, FarPlacement{int64_t{1} << 26, 3, true}}) {
    SCOPED_TRACE(testing::Message() << "far into a long job, shift " << far.shift
                                    << (far.splitWritten ? ", split" : ""));
    check(k, (int64_t{1} << 16) + 77, Layout::separate, 0, far);
    if (HasFailure()) return;
  }
  // The other parameter sets (NaNs in each place, swapped bounds, signed zeros, subnormals).
  for (int set = 1; !k.params.empty() && set < test::param_set_count(); ++set) {
    SCOPED_TRACE(testing::Message() << "parameter set " << set);
    check(k, 4099, Layout::separate, set);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace swath

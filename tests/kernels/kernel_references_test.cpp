// The references of accuracy/ themselves: one for every row of the kernel table and none for a
// name the table lacks, each of the kind its row's class is judged by, the steps calling the
// SLEEF functions the row names (and the exact rows none), and the half reference against
// exact arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "accuracy/half_reference.h"
#include "accuracy/kernel_reference.h"
#include "lists/sleef_names.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace swath::test {
namespace {

TEST(KernelReferences, OneForEveryRowOfItsClass) {
  std::set<std::string_view> rows;
  for (const KernelInfo& k : kernel_table()) {
    rows.insert(k.name);
    const KernelReference* r = reference_for(k.name);
    ASSERT_NE(r, nullptr) << k.name << " has no reference in accuracy/";
    const AccuracyClass c = k.accuracy.cls;
    if (c == AccuracyClass::exact || c == AccuracyClass::steps) {
      EXPECT_NE(r->steps, nullptr) << k.name << " is judged by its steps";
      EXPECT_FALSE(r->function.has_value()) << k.name;
    } else {
      ASSERT_TRUE(r->function.has_value()) << k.name << " is judged by its true function";
      EXPECT_EQ(fn_name(*r->function), k.accuracy.function) << k.name;
      EXPECT_EQ(r->steps, nullptr) << k.name;
    }
  }
  std::set<std::string_view> seen;
  for (const KernelReference& r : kernel_references()) {
    EXPECT_TRUE(rows.count(r.kernel)) << r.kernel << " is no row of the kernel table";
    EXPECT_TRUE(seen.insert(r.kernel).second) << r.kernel << " has two references";
  }
}

// Records the functions the steps call, answering with the correctly rounded values.
class Recorder final : public SleefValues {
 public:
  float value(Fn fn, double boundUlp, float arg) override {
    called.insert(std::string(fn_name(fn)) + " " + std::to_string(boundUlp));
    return correctly_rounded(fn, arg);
  }
  std::set<std::string> called;
};

// A function of the SLEEF list with the bound it is first listed at, the one the steps call.
std::string with_bound(const std::string& fn) {
  double bound = -1;
#define SWATH_SLEEF_FUNCTION(f, b, form, reference) \
  if (fn == #f) bound = SWATH_SLEEF_ULP(b);
#define SWATH_SLEEF_BOUND(f, b, form)
#include "lists/math_functions.def"
#undef SWATH_SLEEF_BOUND
#undef SWATH_SLEEF_FUNCTION
  return fn + " " + std::to_string(bound);
}

TEST(KernelReferences, StepsCallTheSleefFunctionsTheirRowsName) {
  for (const KernelInfo& k : kernel_table()) {
    const KernelReference* r = reference_for(k.name);
    if (r == nullptr || r->steps == nullptr) continue;
    std::set<std::string> named;
    if (k.accuracy.cls == AccuracyClass::steps) {
      std::istringstream names{std::string(k.accuracy.function)};
      for (std::string fn; names >> fn;) named.insert(with_bound(fn));
    }
    GenericJob job(k, 2000, 5);
    Recorder recorder;
    std::vector<uint64_t> in(k.arrays.size(), 0), out(k.arrays.size(), 0);
    for (int32_t i = 0; i < 2000; ++i) {
      std::size_t reads = 0;
      for (std::size_t a = 0; a < k.arrays.size(); ++a) {
        if (!k.arrays[a].read()) continue;
        const std::size_t size = elem_type_size(k.arrays[a].type);
        in[reads] = 0;
        std::memcpy(&in[reads], job.arrays[a].data() + static_cast<std::size_t>(i) * size, size);
        ++reads;
      }
      r->steps(job.record.data(), i, in.data(), out.data(), recorder);
    }
    EXPECT_EQ(recorder.called, named) << k.name << " (" << describe_accuracy(k.accuracy) << ")";
  }
}

double half_value(uint16_t h) {
  const int exponent = (h >> 10) & 0x1F;
  const int mantissa = h & 0x3FF;
  const double magnitude =
      exponent == 0 ? std::ldexp(mantissa, -24) : std::ldexp(1024 + mantissa, exponent - 25);
  return (h & 0x8000) ? -magnitude : magnitude;
}

// The references round a product before they add to it, as the kernels do: accuracy/ (like
// everything else) is compiled with -ffp-contract=off, without which GCC for AArch64 fuses such
// a pair into one multiply-add. (1 + 2^-23)(1 - 2^-23) rounds to 1 before the addition, so
// AffineKernel's steps give +0 where the fused form gives -2^-46; the fused form is checked to
// differ, so that the case tells the two apart.
TEST(KernelReferences, StepsRoundEachOperationOnce) {
  const KernelReference* affine = reference_for("AffineKernel");
  ASSERT_NE(affine, nullptr);
  ASSERT_NE(affine->steps, nullptr);
  const float alpha = float_of(0x3F800001u), beta = -1.0f, x = float_of(0x3F7FFFFEu);
  std::byte record[sizeof(AffineF32Job)] = {};
  std::memcpy(record + offsetof(AffineF32Job, alpha), &alpha, sizeof alpha);
  std::memcpy(record + offsetof(AffineF32Job, beta), &beta, sizeof beta);
  volatile float a = alpha, b = beta, v = x;  // kept from being folded at compile time
  ASSERT_EQ(bits_of(std::fma(a, v, b)), bits_of(-0x1p-46f));
  EXPECT_EQ(bits_of(float_steps(affine->steps, record, x, correctly_rounded_values())), 0u);
  // The tests' own arithmetic too.
  EXPECT_EQ(bits_of(a * v + b), 0u);
}

TEST(HalfReference, EveryHalfToFloatIsExact) {
  for (uint32_t h = 0; h <= 0xFFFF; ++h) {
    const auto half = static_cast<uint16_t>(h);
    const float f = half_to_float_reference(half);
    const uint32_t bits = bits_of(f);
    ASSERT_EQ(bits >> 31, h >> 15) << std::hex << h;
    if ((h & 0x7C00) == 0x7C00) {
      // Infinity, or a quiet NaN with the payload at the top of the float's.
      const uint32_t payload = h & 0x3FF;
      ASSERT_EQ(bits & 0x7FFFFFFFu, payload ? 0x7FC00000u | payload << 13 : 0x7F800000u) << h;
    } else {
      ASSERT_EQ(double{f}, half_value(half)) << std::hex << h;
    }
  }
}

TEST(HalfReference, FloatToHalfRoundsOnceToNearestEven) {
  struct Case {
    uint32_t in;
    uint16_t out;
  } cases[] = {
      {0x477FE000u, 0x7BFF},  // 65504
      {0x477FEFFFu, 0x7BFF},  // just below 65520
      {0x477FF000u, 0x7C00},  // 65520: the tie with 65536 goes to infinity
      {0x7F7FFFFFu, 0x7C00}, {0x7F800000u, 0x7C00}, {0xFF800000u, 0xFC00},
      {0x33000000u, 0x0000},                         // 2^-25: the tie with zero goes to zero
      {0x33000001u, 0x0001}, {0x33C00000u, 0x0002},  // 3 * 2^-25: the tie goes to even 2
      {0x387FE000u, 0x0400},  // the largest subnormal's tie with the smallest normal
      {0x00000001u, 0x0000}, {0x80000001u, 0x8000}, {0x80000000u, 0x8000},
      {0x3F800000u, 0x3C00}, {0x3F801000u, 0x3C00},  // 1 + 2^-11: the tie goes to even 1
      {0x3F803000u, 0x3C02}, {0x3F801001u, 0x3C01}, {0x7FC00000u, 0x7E00},
      {0x7F800001u, 0x7E00}, {0xFFFFFFFFu, 0xFFFF}, {0x7F802000u, 0x7E01},
  };
  for (const Case& c : cases)
    EXPECT_EQ(float_to_half_reference(float_of(c.in)), c.out) << std::hex << c.in;
}

}  // namespace
}  // namespace swath::test

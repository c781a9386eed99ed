// Case tables for float kernels whose record is input, output and up to two float fields, run
// on one library variant, with each result judged by the kernel's accuracy class besides the
// case's own expectation.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/reference.h"
#include "support/steps_check.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace swath::test {

enum class Want {
  bits,   // exactly `out`
  nan,    // any NaN
  near,   // within 1e-6 relative of `out` (a value quoted to about seven digits)
  class_  // only what the kernel's class demands
};

struct FloatCase {
  uint32_t in;
  uint32_t out = 0;
  Want want = Want::bits;
};

struct FloatCases {
  const char* kernel;
  float p0 = 0, p1 = 0;  // the record's float fields, in order, where the kernel has them
  std::vector<FloatCase> cases;
};

inline const float kInf = std::numeric_limits<float>::infinity();
inline const float kNaN = std::numeric_limits<float>::quiet_NaN();

inline FloatCase bits(uint32_t in, uint32_t out) { return {in, out}; }
inline FloatCase exactly(float in, float out) { return {bits_of(in), bits_of(out)}; }
inline FloatCase about(float in, float out) { return {bits_of(in), bits_of(out), Want::near}; }
inline FloatCase a_nan(float in) { return {bits_of(in), 0, Want::nan}; }
inline FloatCase in_class(uint32_t in) { return {in, 0, Want::class_}; }

// Runs `kernel` over `in` with ranges of `rangeSize` elements.
inline std::vector<uint32_t> run_float_kernel(const Variant& v, const char* kernel, float p0,
                                              float p1, const std::vector<uint32_t>& in,
                                              int32_t rangeSize) {
  std::vector<uint32_t> out(in.size(), 0xDEADBEEFu);
  AffineF32Job job{reinterpret_cast<const float*>(in.data()), reinterpret_cast<float*>(out.data()),
                   p0, p1};
  const JobResult r =
      v.engine->run(kernel, &job, static_cast<int64_t>(in.size()), {.rangeSize = rangeSize});
  EXPECT_TRUE(r.ok()) << kernel << " on " << v.label << ": " << r.describe();
  return out;
}

// Empty when y is what the class of `k` allows for x; otherwise what is wrong. Exact kernels
// are judged by their cases and by the suites that compare the paths.
inline std::string judge_by_class(const KernelInfo& k, float p0, float p1, float x, float y) {
  if (k.accuracy.cls == AccuracyClass::steps) {
    const AffineF32Job record{nullptr, nullptr, p0, p1};
    return check_steps(k, reinterpret_cast<const std::byte*>(&record), x, y);
  }
  if (k.accuracy.cls == AccuracyClass::sleef) {
    const Fn fn = fn_named(k.accuracy.function).value();
    // The correctly rounded result is always right, also where it overflows or is NaN.
    if (same_float_bits(bits_of(y), bits_of(correctly_rounded(fn, x)), true)) return {};
    const double error = ulp_error(fn, x, y);
    if (error <= k.accuracy.boundUlp) return {};
    return std::string(k.name) + " of " + describe_bits(bits_of(x)) + " gave " +
           describe_bits(bits_of(y)) + ", " + std::to_string(error) + " ulp from the true value";
  }
  return {};
}

inline bool meets(const FloatCase& c, uint32_t y) {
  switch (c.want) {
    case Want::bits:
      return y == c.out;
    case Want::nan:
      return is_nan_bits(y);
    case Want::near:
      return std::fabs(double{float_of(y)} - float_of(c.out)) <=
             1e-6 * std::fabs(double{float_of(c.out)});
    case Want::class_:
      return true;
  }
  return false;
}

// Every case of the table, repeated at many positions so each passes through the unrolled
// blocks, the single vectors and the last elements of a range; at most ten failures reported.
inline void check_cases(const Variant& v, const FloatCases& table) {
  const KernelInfo* k = find_kernel(table.kernel);
  ASSERT_NE(k, nullptr) << table.kernel;
  const std::size_t size = table.cases.size();
  std::vector<uint32_t> in;
  std::vector<const FloatCase*> which;
  for (std::size_t j = 0; in.size() < 300 || j < size; ++j) {
    const FloatCase& c = table.cases[(j + j / size) % size];
    in.push_back(c.in);
    which.push_back(&c);
  }
  const std::vector<uint32_t> out = run_float_kernel(v, table.kernel, table.p0, table.p1, in, 150);
  int failures = 0;
  for (std::size_t i = 0; i < in.size() && failures < 10; ++i) {
    const FloatCase& c = *which[i];
    const std::string wrong =
        judge_by_class(*k, table.p0, table.p1, float_of(c.in), float_of(out[i]));
    if (meets(c, out[i]) && wrong.empty()) continue;
    ++failures;
    ADD_FAILURE() << table.kernel << "(p0=" << describe_bits(bits_of(table.p0))
                  << ", p1=" << describe_bits(bits_of(table.p1)) << ") on " << v.label << ", index "
                  << i << ": input " << describe_bits(c.in) << " gave " << describe_bits(out[i])
                  << ", expected "
                  << (c.want == Want::nan      ? "a NaN"
                      : c.want == Want::class_ ? "its class"
                                               : describe_bits(c.out))
                  << (wrong.empty() ? "" : "; " + wrong);
  }
}

// Every input of `in` through `kernel`, judged by its class alone.
inline void check_class(const Variant& v, const char* kernel, float p0, float p1,
                        const std::vector<uint32_t>& in) {
  const KernelInfo* k = find_kernel(kernel);
  ASSERT_NE(k, nullptr) << kernel;
  const std::vector<uint32_t> out = run_float_kernel(v, kernel, p0, p1, in, 1000);
  int failures = 0;
  for (std::size_t i = 0; i < in.size() && failures < 10; ++i) {
    const std::string wrong = judge_by_class(*k, p0, p1, float_of(in[i]), float_of(out[i]));
    if (wrong.empty()) continue;
    ++failures;
    ADD_FAILURE() << "on " << v.label << ", index " << i << ": " << wrong;
  }
}

}  // namespace swath::test

// Checks for float-to-float kernels judged against their function: a table of inputs with
// exact expected bits, and a list of inputs that must lie within the kernel's bound of the
// true function (the bound and the function come from the kernel table's accuracy column).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "support/reference.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace swath::test {

constexpr uint32_t kAnyNaNBits = 0x7FC00000u;  // as an expected result: any NaN will do

struct ExactCase {
  const char* kernel;
  float in;
  uint32_t out;  // kAnyNaNBits: any NaN
};

// Runs the float-to-float kernel `kernel` over `in` with ranges of `rangeSize` elements.
inline std::vector<float> run_unary(const Variant& v, const char* kernel,
                                    const std::vector<float>& in, int32_t rangeSize) {
  std::vector<float> out(in.size(), -1.0f);
  UnaryF32Job job{in.data(), out.data()};
  const JobResult r =
      v.engine->run(kernel, &job, static_cast<int64_t>(in.size()), {.rangeSize = rangeSize});
  EXPECT_TRUE(r.ok()) << kernel << " on " << v.label << ": " << r.describe();
  return out;
}

// Each case's input alone in ranges of one element and filling one long range (the tail and
// the block paths) gives the expected bits.
inline void expect_exact_cases(const Variant& v, std::span<const ExactCase> cases) {
  for (const ExactCase& c : cases) {
    const std::vector<float> in(67, c.in);
    for (int32_t rangeSize : {1, 67}) {
      for (float y : run_unary(v, c.kernel, in, rangeSize)) {
        const bool ok = c.out == kAnyNaNBits ? std::isnan(y) : bits_of(y) == c.out;
        ASSERT_TRUE(ok) << v.label << " " << c.kernel << "(" << describe_bits(bits_of(c.in))
                        << ") = " << describe_bits(bits_of(y)) << ", want " << describe_bits(c.out);
      }
    }
  }
}

// Every result for `in` is within the kernel's bound of its true function; reports the first
// few that are not.
inline void expect_within_bound(const Variant& v, const char* kernel, const std::vector<float>& in,
                                int32_t rangeSize) {
  const KernelInfo& k = *find_kernel(kernel);
  const Fn fn = fn_named(k.accuracy.function).value();
  const std::vector<float> out = run_unary(v, kernel, in, rangeSize);
  int failures = 0;
  for (std::size_t i = 0; i < in.size() && failures < 5; ++i) {
    const double e = ulp_error(fn, in[i], out[i]);
    if (e <= k.accuracy.boundUlp) continue;
    ++failures;
    ADD_FAILURE() << v.label << " " << kernel << "(" << describe_bits(bits_of(in[i]))
                  << ") = " << describe_bits(bits_of(out[i])) << ", " << e
                  << " ULP from the true value";
  }
}

}  // namespace swath::test

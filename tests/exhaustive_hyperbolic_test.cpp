// Every binary32 input through the five hyperbolic kernels, on every path the CPU has: within
// 3 ULP of the true value wherever that is finite in binary32, infinity exactly where it
// overflows, NaN exactly where the function is undefined, and odd or even bit for bit. The
// true value comes from the C library in double precision, and from MPFR where that is too
// close to call. Under the CTest label "exhaustive"; prints each kernel's largest error.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

using test::bits_of;
using test::describe_bits;
using test::float_of;
using test::is_nan_bits;

constexpr double kBoundUlp = 3.0;

enum class Symmetry { odd, even, none };

struct Hyperbolic {
  const char* kernel;
  Symmetry symmetry;
  double (*in_double)(double);
  int (*in_mpfr)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
};

const Hyperbolic kFunctions[] = {
    {"SinhKernel", Symmetry::odd, [](double x) { return std::sinh(x); }, mpfr_sinh},
    {"CoshKernel", Symmetry::even, [](double x) { return std::cosh(x); }, mpfr_cosh},
    {"AsinhKernel", Symmetry::odd, [](double x) { return std::asinh(x); }, mpfr_asinh},
    {"AcoshKernel", Symmetry::none, [](double x) { return std::acosh(x); }, mpfr_acosh},
    {"AtanhKernel", Symmetry::odd, [](double x) { return std::atanh(x); }, mpfr_atanh},
};

// The unit in the last place of binary32 at magnitude |t| (subnormal spacing below 2^-126).
double float_ulp(double t) {
  const int e = std::max(std::ilogb(t), -126);
  return std::ldexp(1.0, e - 23);
}

// The true value's rounding to binary32 overflows from 2^128 - 2^103 on.
constexpr double kOverflowFrom = 0x1.ffffffp127;

// Error of `got` in ULP of the true value t, or a verdict: 0 when both are the same infinity,
// infinite when exactly one overflows or the NaN-ness differs.
double error_ulp(uint32_t got, double t) {
  const float y = float_of(got);
  if (std::isnan(t) || is_nan_bits(got)) {
    return std::isnan(t) && is_nan_bits(got) ? 0.0 : INFINITY;
  }
  const bool overflows = std::fabs(t) >= kOverflowFrom;
  if (overflows || std::isinf(y)) {
    return overflows && std::isinf(y) && std::signbit(y) == std::signbit(t) ? 0.0 : INFINITY;
  }
  return std::fabs(static_cast<double>(y) - t) / float_ulp(t);
}

// The same with the true value to 200 bits, for errors near the bound and values near the
// overflow threshold, where the double reference's own error could decide.
double error_ulp_mpfr(const Hyperbolic& f, uint32_t in, uint32_t got) {
  mpfr_t x, t, y;
  mpfr_inits2(200, x, t, y, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_flt(x, float_of(in), MPFR_RNDN);
  f.in_mpfr(t, x, MPFR_RNDN);
  double e;
  if (mpfr_nan_p(t) || is_nan_bits(got) || mpfr_inf_p(t) || std::isinf(float_of(got)) ||
      mpfr_cmp_d(t, kOverflowFrom) >= 0 || mpfr_cmp_d(t, -kOverflowFrom) <= 0) {
    e = error_ulp(got, mpfr_get_d(t, MPFR_RNDN));
  } else {
    mpfr_set_flt(y, float_of(got), MPFR_RNDN);
    mpfr_sub(y, y, t, MPFR_RNDN);
    mpfr_abs(y, y, MPFR_RNDN);
    e = mpfr_get_d(y, MPFR_RNDN) / float_ulp(mpfr_get_d(t, MPFR_RNDN));
  }
  mpfr_clears(x, t, y, static_cast<mpfr_ptr>(nullptr));
  return e;
}

// The largest error found, where, and what went wrong first.
struct Finding {
  double maxUlp = 0;
  uint32_t maxAt = 0;
  uint64_t failures = 0;
  std::vector<std::string> firstFailures;

  void fail(std::string what) {
    if (++failures <= 5) firstFailures.push_back(std::move(what));
  }
  void merge(const Finding& o) {
    if (o.maxUlp > maxUlp) maxUlp = o.maxUlp, maxAt = o.maxAt;
    failures += o.failures;
    for (const std::string& s : o.firstFailures) {
      if (firstFailures.size() < 5) firstFailures.push_back(s);
    }
  }
};

// Checks the results for inputs [first, first + n) (all with the sign bit clear, except for
// functions without symmetry) and, for odd and even functions, their negations in `negated`.
void check_chunk(const Hyperbolic& f, uint32_t first, const uint32_t* out, const uint32_t* negated,
                 std::size_t n, Finding& finding) {
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t in = first + static_cast<uint32_t>(i);
    const uint32_t got = out[i];
    const double t = f.in_double(static_cast<double>(float_of(in)));
    double e = error_ulp(got, t);
    const bool near_overflow = std::fabs(std::fabs(t) - kOverflowFrom) < kOverflowFrom * 0x1p-20;
    if (e > kBoundUlp - 1e-6 || near_overflow) e = error_ulp_mpfr(f, in, got);
    if (e > finding.maxUlp && e <= kBoundUlp) finding.maxUlp = e, finding.maxAt = in;
    if (!(e <= kBoundUlp)) {
      finding.fail(std::string(f.kernel) + "(" + describe_bits(in) + ") = " + describe_bits(got) +
                   ", true " + std::to_string(t));
    }
    if (f.symmetry == Symmetry::none) continue;
    const uint32_t want = f.symmetry == Symmetry::odd ? got ^ 0x80000000u : got;
    if (negated[i] != want && !(is_nan_bits(negated[i]) && is_nan_bits(got))) {
      finding.fail(std::string(f.kernel) + "(" + describe_bits(in ^ 0x80000000u) + ") = " +
                   describe_bits(negated[i]) + ", not the mirror of " + describe_bits(got));
    }
  }
}

class ExhaustiveHyperbolic : public ::testing::TestWithParam<int> {};

TEST_P(ExhaustiveHyperbolic, EveryFloatWithinThreeUlpAndSymmetric) {
  const test::Variant& v = test::library_variants()[static_cast<std::size_t>(GetParam())];
  if (!v.available) GTEST_SKIP() << v.file << ": " << v.whyNot;
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  const int threads = std::min(8, hardware_threads());
  Engine engine(*v.library, {.threads = threads});

  constexpr uint64_t kChunk = uint64_t{1} << 24;
  std::vector<uint32_t> in(kChunk), out(kChunk), negatedIn(kChunk), negatedOut(kChunk);
  const auto run = [&](const char* kernel, std::vector<uint32_t>& x, std::vector<uint32_t>& y) {
    UnaryF32Job job{reinterpret_cast<const float*>(x.data()), reinterpret_cast<float*>(y.data())};
    const JobResult result = engine.run(kernel, &job, kChunk, {.rangeSize = 1 << 16});
    ASSERT_TRUE(result.ok()) << result.describe();
  };
  for (const Hyperbolic& f : kFunctions) {
    // Odd and even functions: the reference on the non-negative half, bit symmetry on the other.
    const uint64_t end = f.symmetry == Symmetry::none ? uint64_t{1} << 32 : uint64_t{1} << 31;
    Finding total;
    for (uint64_t first = 0; first < end; first += kChunk) {
      for (uint64_t i = 0; i < kChunk; ++i) {
        in[i] = static_cast<uint32_t>(first + i);
        negatedIn[i] = in[i] ^ 0x80000000u;
      }
      run(f.kernel, in, out);
      if (f.symmetry != Symmetry::none) run(f.kernel, negatedIn, negatedOut);
      std::vector<Finding> parts(static_cast<std::size_t>(threads));
      std::vector<std::thread> workers;
      const uint64_t share = kChunk / static_cast<uint64_t>(threads) + 1;
      for (int w = 0; w < threads; ++w) {
        const uint64_t lo = std::min(kChunk, share * static_cast<uint64_t>(w));
        const uint64_t hi = std::min(kChunk, lo + share);
        workers.emplace_back([&, w, lo, hi] {
          check_chunk(f, static_cast<uint32_t>(first + lo), out.data() + lo, negatedOut.data() + lo,
                      hi - lo, parts[static_cast<std::size_t>(w)]);
        });
      }
      for (std::thread& t : workers) t.join();
      for (const Finding& p : parts) total.merge(p);
    }
    std::printf("%s %s: max %.3f ULP at %s\n", v.label.c_str(), f.kernel, total.maxUlp,
                describe_bits(total.maxAt).c_str());
    for (const std::string& s : total.firstFailures) ADD_FAILURE() << v.label << " " << s;
    EXPECT_EQ(total.failures, 0u) << v.label << " " << f.kernel;
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, ExhaustiveHyperbolic, ::testing::Values(0, 1, 2),
                         test::variant_test_name);

}  // namespace
}  // namespace swath

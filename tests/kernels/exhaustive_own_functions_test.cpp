// Every binary32 input through the kernels that are our own functions (the five hyperbolic ones,
// Sin, Cos and Tan), on every path the CPU has: within their bound (3 and 3.5 ULP) of the true
// value, infinity only where that overflows, NaN exactly where the function is undefined, and
// odd or even bit for bit. The reference helper judges each
// result (double precision, MPFR where that cannot decide). Under the CTest label
// "exhaustive"; prints each kernel's largest error and where.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "accuracy/reference.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

using test::describe_bits;
using test::float_of;
using test::is_nan_bits;

enum class Symmetry { odd, even, none };

// The function and its bound come from the kernel table's accuracy column.
struct OwnFunction {
  const char* kernel;
  Symmetry symmetry;
};

const OwnFunction kFunctions[] = {
    {"SinhKernel", Symmetry::odd},   {"CoshKernel", Symmetry::even}, {"AsinhKernel", Symmetry::odd},
    {"AcoshKernel", Symmetry::none}, {"AtanhKernel", Symmetry::odd}, {"SinKernel", Symmetry::odd},
    {"CosKernel", Symmetry::even},   {"TanKernel", Symmetry::odd},
};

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
void check_chunk(const OwnFunction& f, test::Fn fn, double bound, uint32_t first,
                 const uint32_t* out, const uint32_t* negated, std::size_t n, Finding& finding) {
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t in = first + static_cast<uint32_t>(i);
    const uint32_t got = out[i];
    const double e = test::ulp_error(fn, float_of(in), float_of(got));
    if (e > finding.maxUlp && e <= bound) finding.maxUlp = e, finding.maxAt = in;
    if (!(e <= bound)) {
      finding.fail(std::string(f.kernel) + "(" + describe_bits(in) + ") = " + describe_bits(got) +
                   ", " + std::to_string(e) + " ULP from the true value");
    }
    if (f.symmetry == Symmetry::none) continue;
    const uint32_t want = f.symmetry == Symmetry::odd ? got ^ 0x80000000u : got;
    if (negated[i] != want && !(is_nan_bits(negated[i]) && is_nan_bits(got))) {
      finding.fail(std::string(f.kernel) + "(" + describe_bits(in ^ 0x80000000u) + ") = " +
                   describe_bits(negated[i]) + ", not the mirror of " + describe_bits(got));
    }
  }
}

class ExhaustiveOwnFunctions : public test::VariantSuite {};

TEST_P(ExhaustiveOwnFunctions, EveryFloatWithinItsBoundAndSymmetric) {
  const test::Variant& v = variant();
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
  for (const OwnFunction& f : kFunctions) {
    const KernelInfo& k = *find_kernel(f.kernel);
    ASSERT_EQ(k.accuracy.cls, AccuracyClass::ulp) << f.kernel;
    const test::Fn fn = test::fn_named(k.accuracy.function).value();
    const double bound = k.accuracy.boundUlp;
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
          check_chunk(f, fn, bound, static_cast<uint32_t>(first + lo), out.data() + lo,
                      negatedOut.data() + lo, hi - lo, parts[static_cast<std::size_t>(w)]);
        });
      }
      for (std::thread& t : workers) t.join();
      for (const Finding& p : parts) total.merge(p);
    }
    std::printf("%s %s: max %.3f ULP at %s\n", v.label.c_str(), f.kernel, total.maxUlp,
                describe_bits(total.maxAt).c_str());
    std::fflush(stdout);
    for (const std::string& s : total.firstFailures) ADD_FAILURE() << v.label << " " << s;
    EXPECT_EQ(total.failures, 0u) << v.label << " " << f.kernel;
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, ExhaustiveOwnFunctions, test::variant_indices(),
                         test::variant_test_name);

}  // namespace
}  // namespace swath

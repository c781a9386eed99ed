// The verifier's own logic: distances and verdicts by class, a deliberately wrong path caught
// (a result 4 ulp off, a NaN where a number belongs, one bit off on an exact kernel), the
// thresholds the default sample finds, and the command's one-line errors.
#include "verify/verifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accuracy/reference.h"
#include "job_record.h"
#include "support/test_support.h"
#include "verify/inputs.h"
#include "verify/judge.h"
#include "verify/kernel_steps.h"

namespace swath::verify {
namespace {

using test::bits_of;
using test::float_of;

const KernelInfo& kernel(const char* name) {
  const KernelInfo* k = find_kernel(name);
  EXPECT_NE(k, nullptr) << name;
  return *k;
}

Judge judge_of(const KernelInfo& k) {
  tools::JobRecord usual(k);
  usual.set_usual_params(k);
  return Judge(k, usual.data());
}

// Exact kernels: the lattice distance from the steps' result, and whether it is in class.
TEST(VerifierJudge, ExactDistanceAcrossSignsZerosSubnormalsInfinitiesAndNaN) {
  struct Case {
    const char* kernel;
    uint64_t y, steps;
    bool inClass;
    double distance;
  };
  const Case cases[] = {
      {"NegKernel", 0x3f800000, 0x3f800000, true, 0},
      {"NegKernel", 0x00000000, 0x80000000, false,
       0},  // -0 where +0 belongs: same point, wrong bits
      {"NegKernel", 0x00000001, 0x80000001, false, 2},  // across zero through the subnormals
      {"NegKernel", 0x00800000, 0x007fffff, false, 1},  // largest subnormal to smallest normal
      {"NegKernel", 0x7f800000, 0x7f7fffff, false, 1},  // largest finite to infinity
      {"NegKernel", 0x7f800000, 0xff800000, false, 2.0 * 0x7f800000},
      {"NegKernel", 0x7fc00001, 0x7fc00000, false, 0},  // NaN bits are fixed: another NaN is wrong
      {"NegKernel", 0x7fc00000, 0x3f800000, false, INFINITY},
      {"SquareKernel", 0xffc00000, 0x7fc00001, true, 0},  // NaN bits open: any NaN will do
      {"SquareKernel", 0x3f800000, 0x7fc00000, false, INFINITY},
      {"IsNaNKernel", 1, 0, false, 1},  // integer results: the difference
  };
  for (const Case& c : cases) {
    const Judge judge = judge_of(kernel(c.kernel));
    const Verdict v = judge.judge(1.0f, c.y, c.steps);
    EXPECT_EQ(v.inClass, c.inClass) << c.kernel << " " << std::hex << c.y << " vs " << c.steps;
    EXPECT_EQ(v.distance, c.distance) << c.kernel << " " << std::hex << c.y << " vs " << c.steps;
  }
}

// SLEEF kernels: the error from the correctly rounded true value, against the bound.
TEST(VerifierJudge, SleefClassAgainstTheTrueValue) {
  const Judge judge = judge_of(kernel("ExpKernel"));
  const float x = 0.7f;
  const uint32_t nearest = bits_of(test::correctly_rounded(test::Fn::exp, x));
  EXPECT_TRUE(judge.judge(x, nearest, 0).inClass);
  const Verdict far = judge.judge(x, nearest + 4, 0);
  EXPECT_FALSE(far.inClass);
  EXPECT_NEAR(far.distance, 4, 0.5);
  EXPECT_FALSE(judge.judge(x, 0x7fc00000, 0).inClass);                    // NaN for a number
  EXPECT_TRUE(judge.judge(float_of(0x7fc00000), 0xffc00001, 0).inClass);  // NaN for NaN
  EXPECT_NE(judge.why(x, nearest + 4, 0).find("bound 1.0"), std::string::npos);
}

// A path that computes through the real scalar library, then changes the result at chosen
// inputs: the deliberately wrong kernel of the tests below.
class WrongAt final : public PathRunner {
 public:
  using Change = std::function<uint32_t(uint32_t)>;
  WrongAt(const Library& library, std::vector<std::pair<uint32_t, Change>> changes)
      : engine_(library, {.threads = 1}), changes_(std::move(changes)) {}

  void run(const KernelInfo& k, void* record, int64_t n) override {
    ASSERT_TRUE(engine_.run(k, record, n).ok());
    const uint32_t* in;
    uint32_t* out;
    std::memcpy(&in, static_cast<std::byte*>(record) + k.arrays[0].offset, sizeof in);
    std::memcpy(&out, static_cast<std::byte*>(record) + k.arrays[1].offset, sizeof out);
    for (int64_t i = 0; i < n; ++i) {
      for (const auto& [at, change] : changes_)
        if (in[i] == at) out[i] = change(out[i]);
    }
  }

 private:
  Engine engine_;
  std::vector<std::pair<uint32_t, Change>> changes_;
};

class VerifierFixture : public ::testing::Test {
 protected:
  const Library& scalar() {
    static const Library lib = Library::open(test::library_path("libswath-scalar.so"));
    return lib;
  }

  KernelReport verify_with(const KernelInfo& k,
                           std::vector<std::pair<uint32_t, WrongAt::Change>> changes) {
    std::vector<Path> paths{library_path("scalar", scalar())};
    paths.push_back(
        {"avx2", [this, changes] { return std::make_unique<WrongAt>(scalar(), changes); }});
    Verifier verifier(std::move(paths), 2);
    return verifier.verify(k, inputs_);
  }

  // Ordinary values and specials, far more than one chunk so that both workers take part.
  SampledInputs inputs_{test::mixed_float_bits(200000, 7)};
};

TEST_F(VerifierFixture, FaithfulPathPasses) {
  const KernelReport r = verify_with(kernel("SqrtKernel"), {});
  EXPECT_TRUE(r.pass());
  EXPECT_EQ(r.outside(), 0u);
  EXPECT_EQ(r.paths[1].differs, 0u);
  EXPECT_EQ(r.inputs, 200000u);
}

TEST_F(VerifierFixture, OneBitOffOnAnExactKernelFails) {
  const uint32_t at = bits_of(2.0f);
  const KernelReport r =
      verify_with(kernel("SqrtKernel"), {{at, [](uint32_t y) { return y ^ 1; }}});
  EXPECT_FALSE(r.pass());
  EXPECT_EQ(r.paths[0].outside, 0u);
  EXPECT_GE(r.paths[1].outside, 1u);
  EXPECT_EQ(r.paths[1].firstOutside.input, at);
  EXPECT_EQ(r.paths[1].differs, r.paths[1].outside);
  EXPECT_EQ(r.paths[1].firstDifference.input, at);
  EXPECT_EQ(r.largest()->largest.distance, 1);
  EXPECT_NE(r.paths[1].why.find("the steps give 0x3fb504f3"), std::string::npos) << r.paths[1].why;
}

TEST_F(VerifierFixture, FourUlpOffAndANaNForANumberOnASleefKernelFail) {
  const uint32_t four = bits_of(0.5f), nan = bits_of(3.0f);
  const KernelReport r = verify_with(
      kernel("ExpKernel"),
      {{four, [](uint32_t y) { return y + 4; }}, {nan, [](uint32_t) { return 0x7fc00000u; }}});
  EXPECT_FALSE(r.pass());
  EXPECT_EQ(r.paths[0].outside, 0u);
  const PathReport& wrong = r.paths[1];
  ASSERT_GE(wrong.outside, 2u);
  EXPECT_TRUE(wrong.firstOutside.input == four || wrong.firstOutside.input == nan);
  EXPECT_TRUE(std::isinf(wrong.largest.distance));  // the NaN
  EXPECT_EQ(wrong.largest.input, nan);
  // The SLEEF paths may differ; that alone fails nothing.
  const KernelReport fine =
      verify_with(kernel("ExpKernel"), {{four, [](uint32_t y) { return y + 1; }}});
  EXPECT_TRUE(fine.pass()) << fine.paths[1].why;
  EXPECT_GE(fine.paths[1].differs, 1u);
}

// The absolute and relative errors from the true function, for every class: a path that is off
// by far more than the others at one input has the largest of both there, against the true value
// of the function; a result of 0 for a true value that is not has a relative error of 1.
TEST_F(VerifierFixture, AbsoluteAndRelativeErrorsFromTheTrueFunction) {
  const uint32_t off = bits_of(2.0f), tiny = 0x00000001u;  // erf(2^-149) is about 1.6e-45
  const KernelReport sqrt =
      verify_with(kernel("SqrtKernel"), {{off, [](uint32_t y) { return y + 1000; }}});
  EXPECT_EQ(sqrt.trueFormula, "sqrt(x)");
  const PathReport& wrong = sqrt.paths[1];
  ASSERT_TRUE(wrong.largestAbsolute.found() && wrong.largestRelative.found());
  EXPECT_EQ(wrong.largestRelative.input, off);
  const double result = float_of(bits_of(std::sqrt(2.0f)) + 1000);
  EXPECT_DOUBLE_EQ(wrong.largestRelative.trueValue, std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(wrong.largestRelative.distance, (result - std::sqrt(2.0)) / std::sqrt(2.0));
  // The absolute error is largest where the roots are largest, as |result - true| there.
  const Finding& absolute = wrong.largestAbsolute;
  EXPECT_DOUBLE_EQ(absolute.distance, std::fabs(float_of(static_cast<uint32_t>(absolute.result)) -
                                                absolute.trueValue));
  EXPECT_GE(absolute.distance, result - std::sqrt(2.0));
  // The faithful path's largest relative error is the half unit of a correctly rounded root.
  EXPECT_LE(sqrt.paths[0].largestRelative.distance, 0x1p-24);

  const KernelReport erf = verify_with(kernel("ErfKernel"), {{tiny, [](uint32_t) { return 0u; }}});
  EXPECT_EQ(erf.paths[1].largestRelative.distance, 1.0);
}

// The default sample holds dense windows around where the steps change course: the clip
// bounds (the result turns constant) and Shrink's comparisons with its threshold.
TEST(VerifierSample, WindowsAroundThresholdsOfTheSteps) {
  for (const auto& [name, threshold] : {std::pair{"ClipKernel", 6.0f}, {"ShrinkKernel", -1.0f}}) {
    const KernelInfo& k = kernel(name);
    const KernelSteps* steps = kernel_steps(k);
    ASSERT_NE(steps, nullptr);
    tools::JobRecord usual(k);
    usual.set_usual_params(k);
    const Sample s = default_sample(k, *steps, usual.data(), {.random = 1000});
    EXPECT_GE(s.thresholds, 2u) << name;
    const std::vector<uint32_t>& bits = s.inputs.bits();
    for (int d : {-700, -1, 0, 1, 700}) {
      const uint32_t want = bits_of(threshold) + d;
      EXPECT_NE(std::find(bits.begin(), bits.end(), want), bits.end()) << name << " " << d;
    }
  }
}

// The command: a one-line error and status 2 for a kernel it cannot verify or a bad option.
TEST(VerifyCommand, OneLineErrors) {
  for (const char* args : {"NoSuchKernel", "RangeKernel", "Sqrt --threads 0", "--bogus"}) {
    const std::string command =
        "'" SWATH_COMMAND "' verify " + std::string(args) + " 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string err;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) err += buffer;
    const int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 2) << args;
    EXPECT_EQ(err.rfind("swath: ", 0), 0u) << args << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << args << ": " << err;
  }
}

}  // namespace
}  // namespace swath::verify

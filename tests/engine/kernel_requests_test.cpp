// Requests for the library's kernels: a one-worker job takes a short path, which must accept and
// refuse exactly what the general path does, and give the same results.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

class KernelRequests : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { library_ = new Library(Library::open(test::library_path())); }
  static void TearDownTestSuite() { delete library_; }
  static Library* library_;
};
Library* KernelRequests::library_ = nullptr;

TEST_F(KernelRequests, OneWorkerJobsRefuseWhatTheGeneralPathRefuses) {
  Engine engine(*library_, {.threads = 3});
  const KernelInfo& affine = *find_kernel("AffineKernel");
  float in[4] = {1, 2, 3, 4}, out[4] = {};
  AffineF32Job inputNull{nullptr, out, 2, 1};
  AffineF32Job outputNull{in, nullptr, 2, 1};
  struct Case {
    const char* message;
    AffineF32Job* job;
    RunOptions options;
  } cases[] = {
      {"array 'input' of AffineKernel is null", &inputNull, {.threads = 1}},
      {"array 'output' of AffineKernel is null", &outputNull, {.threads = 1}},
      {"array 'output' of AffineKernel is null", &outputNull, {}},
      {"threads 4 exceeds the engine's 3", &outputNull, {.threads = 4}},
      {"rangeSize -1 is negative", &outputNull, {.threads = 1, .rangeSize = -1}},
  };
  for (const Case& c : cases) {
    const JobResult r = engine.run(affine, c.job, 4, c.options);
    EXPECT_EQ(r.status, JobResult::Status::rejected) << c.message;
    EXPECT_TRUE(r.message.starts_with(c.message)) << r.message;
  }
  EXPECT_EQ(engine.run(affine, nullptr, 4, {.threads = 1}).message,
            "the job record of AffineKernel is null");
  EXPECT_EQ(out[0], 0.0f);
  // A job of no elements touches no array, so null ones are fine.
  EXPECT_TRUE(engine.run(affine, &outputNull, 0, {.threads = 1}).ok());
}

TEST_F(KernelRequests, ARowFromOutsideTheTableRunsByItsId) {
  Engine engine(*library_, {.threads = 1});
  KernelInfo copy = *find_kernel("AffineKernel");  // not an element of kernel_table()
  float in[3] = {1, 2, 3}, out[3] = {};
  AffineF32Job job{in, out, 2, 1};
  ASSERT_TRUE(engine.run(copy, &job, 3).ok());
  EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{3, 5, 7}));
  AffineF32Job nullOutput{in, nullptr, 2, 1};
  EXPECT_EQ(engine.run(copy, &nullOutput, 3).message, "array 'output' of AffineKernel is null");
}

// The short path hands the whole job out as one range, or the caller's ranges, on the caller's
// record; it must not matter which path a job takes.
TEST_F(KernelRequests, OneWorkerResultsDoNotDependOnThePath) {
  Engine engine(*library_, {.threads = 2});
  constexpr int64_t n = 5000;
  int compared = 0;
  for (const KernelInfo& k : kernel_table()) {
    if (!library_->built(k)) continue;
    test::GenericJob alone(k, n, 7), ranged(k, n, 7), hooked(k, n, 7);
    const JobResult a = engine.run(k, alone.job(), n, {.threads = 1});
    const JobResult b = engine.run(k, ranged.job(), n, {.threads = 1, .rangeSize = 333});
    // A hook sends the job down the general path, with a copy of the record.
    const JobResult c = engine.run(k, hooked.job(), n, {.threads = 1, .onClaim = [](int32_t) {}});
    ASSERT_TRUE(a.ok() && b.ok() && c.ok()) << k.name;
    EXPECT_TRUE(alone.outputs() == hooked.outputs()) << test::compare_outputs(alone, hooked);
    if (k.accuracy.cls == AccuracyClass::exact) {
      EXPECT_TRUE(alone.outputs() == ranged.outputs()) << test::compare_outputs(alone, ranged);
    }
    ++compared;
  }
  EXPECT_GE(compared, 14);
}

}  // namespace
}  // namespace swath

// A job's result does not depend on how many workers run it.
#include <gtest/gtest.h>

#include <memory>

#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

TEST(Threads, FourWorkersEqualOneWorker) {
  const Library lib = Library::open(test::library_path());
  Engine engine(lib, EngineOptions{.threads = 4});
  constexpr int64_t n = 300000;
  int compared = 0;
  for (const KernelInfo& k : kernel_table()) {
    if (!lib.built(k)) continue;
    test::GenericJob one(k, n, 42);
    test::GenericJob four(k, n, 42);
    const JobResult a = engine.run(k, one.job(), n, {.threads = 1, .rangeSize = 1000});
    const JobResult b = engine.run(k, four.job(), n, {.threads = 4, .rangeSize = 1000});
    ASSERT_TRUE(a.ok() && b.ok()) << k.name << ": " << a.describe() << " / " << b.describe();
    // Same ranges on every worker count, so even SLEEF values must agree bit for bit.
    EXPECT_TRUE(one.outputs() == four.outputs()) << test::compare_outputs(one, four);
    ++compared;
  }
  EXPECT_GE(compared, 14);
}

}  // namespace
}  // namespace swath

// How an engine lives and dies: it shares its library's state, so the Library may go first or be
// a temporary; a moved-from library is an error; destroying an engine under a running job ends
// the process with a message; jobs nest at most kMaxJobNesting deep; and an engine made before a
// fork refuses jobs in the child, where an engine of the child's own works.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "support/fake_entries.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace {

using swath::Engine;
using swath::EngineOptions;
using swath::JobResult;
using swath::Library;
using swath::RunOptions;

static_assert(std::is_constructible_v<Engine, Library&, EngineOptions>);
static_assert(std::is_constructible_v<Engine, const Library&>);
static_assert(std::is_constructible_v<Engine, Library&&, EngineOptions>);

const swath::KernelInfo& sqrt_kernel() { return *swath::find_kernel("SqrtKernel"); }

// Square roots of 4 and 9 on `engine`, with `options`; true when both came out right.
bool sqrt_works(Engine& engine, const RunOptions& options = {}) {
  float in[2] = {4, 9}, out[2] = {0, 0};
  swath::UnaryF32Job job{in, out};
  const JobResult r = engine.run(sqrt_kernel(), &job, 2, options);
  EXPECT_TRUE(r.ok()) << r.describe();
  return out[0] == 2 && out[1] == 3;
}

// An entry that claims and visits ranges and does nothing with them.
void claiming_entry(void* job, uint64_t, void* patchData, void* ranges, int32_t jobIndex) {
  swath::test::range_loop(job, patchData, ranges, jobIndex, [](int32_t, int32_t) {});
}

TEST(EngineLifetime, AMovedFromLibraryIsAnError) {
  Library library = Library::open(swath::test::library_path());
  const Library moved = std::move(library);
  EXPECT_THROW(Engine(library, {.threads = 1}), swath::Error);
  EXPECT_THROW(library.path(), swath::Error);
  EXPECT_THROW(library.symbol("swath_initialize"), swath::Error);
  EXPECT_THROW(library.built(sqrt_kernel()), swath::Error);
  // The library it moved to works.
  Engine engine(moved, {.threads = 1});
  EXPECT_TRUE(sqrt_works(engine));
}

// The engine keeps what it needs of the library: the last holder frees it.
TEST(EngineLifetime, TheLibraryMayGoBeforeItsEngine) {
  Engine fromTemporary(Library::open(swath::test::library_path()), {.threads = 2});
  EXPECT_TRUE(sqrt_works(fromTemporary, {.threads = 1}));
  EXPECT_TRUE(sqrt_works(fromTemporary, {.threads = 2, .rangeSize = 1}));

  auto library = std::make_unique<Library>(Library::open(swath::test::library_path()));
  Engine engine(*library, {.threads = 2});
  library.reset();
  EXPECT_TRUE(sqrt_works(engine, {.threads = 1}));
  EXPECT_TRUE(sqrt_works(engine, {.threads = 2, .rangeSize = 1}));
  // A kernel the plans do not cover is looked up in the image, which stays loaded.
  JobResult r = engine.run("NoSuchKernel", nullptr, 0);
  EXPECT_EQ(r.status, JobResult::Status::rejected);
}

// Destroying an engine that runs a job ends the process with a line that says so, instead of
// freeing what the job still uses. Death tests re-run the test binary, so no engine of this
// process is in the way. Under qemu-user the binary cannot be re-run (the kernel does not know
// its format unless binfmt_misc is set up), so the child is forked; this suite starts no engine
// before it.
TEST(EngineLifetimeDeathTest, DestroyingAnEngineUnderARunningJobEndsTheProcess) {
#if defined(SWATH_TEST_UNDER_EMULATION)
  GTEST_FLAG_SET(death_test_style, "fast");
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
#endif
  EXPECT_DEATH(
      {
        auto* engine = new Engine({.threads = 2});
        std::atomic<bool> inside{false};
        std::thread runner([&] {
          RunOptions options;
          options.onClaim = [&](int32_t) {
            inside = true;
            for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
          };
          (void)engine->run_entry(claiming_entry, nullptr, 0, 1, options);
        });
        while (!inside) std::this_thread::yield();
        delete engine;
        runner.join();
      },
      "swath: an Engine was destroyed while another thread runs a job on it");
  EXPECT_DEATH(
      {
        auto* engine = new Engine({.threads = 1});
        RunOptions options;
        options.onClaim = [&](int32_t) { delete engine; };
        (void)engine->run_entry(claiming_entry, nullptr, 0, 1, options);
      },
      "swath: an Engine was destroyed from inside a job");
}

// Each level's claim hook starts the next level; the job that would be level kMaxJobNesting + 1
// is rejected, on the path of a hooked job and on the path of a kernel run alone, and every
// level below it completes.
TEST(EngineLifetime, JobsNestAtMostTheLimitDeep) {
  Engine engine(Library::open(swath::test::library_path()), {.threads = 1});
  int deepestRun = 0;
  JobResult refusedHooked, refusedAlone, aloneAtLimit;
  std::function<JobResult(int)> nest = [&](int level) {
    deepestRun = std::max(deepestRun, level);
    RunOptions options;
    bool started = false;
    options.onClaim = [&](int32_t) {
      if (std::exchange(started, true)) return;
      if (level < swath::kMaxJobNesting) {
        const JobResult inner = nest(level + 1);
        EXPECT_TRUE(inner.ok()) << "level " << level + 1 << ": " << inner.describe();
        if (level == swath::kMaxJobNesting - 1) {
          EXPECT_TRUE(sqrt_works(engine, {.threads = 1}));
        }
        return;
      }
      // Level kMaxJobNesting: no job may start inside it.
      RunOptions hooked;
      hooked.onClaim = [](int32_t) {};
      refusedHooked = engine.run_entry(claiming_entry, nullptr, 0, 1, hooked);
      float in = 4, out = 0;
      swath::UnaryF32Job job{&in, &out};
      refusedAlone = engine.run(sqrt_kernel(), &job, 1, {.threads = 1});
      EXPECT_EQ(out, 0);
    };
    return engine.run_entry(claiming_entry, nullptr, 0, 1, options);
  };
  const JobResult outer = nest(1);
  EXPECT_TRUE(outer.ok()) << outer.describe();
  EXPECT_EQ(deepestRun, swath::kMaxJobNesting);
  const std::string message =
      "jobs nest at most 256 deep on a thread, and this one was started "
      "inside 256 running jobs";
  EXPECT_EQ(refusedHooked.status, JobResult::Status::rejected);
  EXPECT_EQ(refusedHooked.message, message);
  EXPECT_EQ(refusedAlone.status, JobResult::Status::rejected);
  EXPECT_EQ(refusedAlone.message, message);
  // Nothing is left over for the next job.
  EXPECT_TRUE(sqrt_works(engine, {.threads = 1}));
}

// A forked child has only the thread that forked: an engine made before the fork refuses every
// job there, and can be destroyed without waiting for workers that are not there; an engine the
// child makes works. The parent's engine goes on working.
TEST(EngineLifetime, AnEngineMadeBeforeAForkRefusesJobsInTheChild) {
  const Library library = Library::open(swath::test::library_path());
  auto engine = std::make_unique<Engine>(library, EngineOptions{.threads = 4});
  ASSERT_TRUE(sqrt_works(*engine, {.threads = 4, .rangeSize = 1}));
  const int code = swath::test::run_in_child([&] {
    const std::string expected =
        "this engine was made before the process forked, and its workers did not follow; a "
        "forked child needs an Engine of its own";
    float in = 4, out = 0;
    swath::UnaryF32Job job{&in, &out};
    for (const RunOptions& options : {RunOptions{.threads = 1}, RunOptions{.threads = 4}}) {
      const JobResult r = engine->run(sqrt_kernel(), &job, 1, options);
      EXPECT_EQ(r.status, JobResult::Status::rejected);
      EXPECT_EQ(r.message, expected);
    }
    const JobResult bare = engine->run_entry(claiming_entry, nullptr, 0, 1);
    EXPECT_EQ(bare.message, expected);
    EXPECT_EQ(out, 0);
    engine.reset();
    constexpr int kOwnThreads = swath::test::forked_child_threads(3);
    Engine own(library, {.threads = kOwnThreads});
    EXPECT_TRUE(sqrt_works(own, {.threads = kOwnThreads, .rangeSize = 1}));
    EXPECT_TRUE(sqrt_works(own, {.threads = 1}));
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(sqrt_works(*engine, {.threads = 1}));
  EXPECT_TRUE(sqrt_works(*engine, {.threads = 4, .rangeSize = 1}));
}

TEST(EngineLifetime, AbortsWithoutTypeOrMessageAreStillDescribed) {
  swath::JobResult r;
  r.status = swath::JobResult::Status::aborted;
  EXPECT_EQ(r.describe(), "abort without an exception type (no message)");
  r.exceptionType = "IndexOutOfRange";
  EXPECT_EQ(r.describe(), "IndexOutOfRange (no message)");
  r.message = "index 7";
  EXPECT_EQ(r.describe(), "IndexOutOfRange: index 7");
}

}  // namespace

// A process that forks while another of its threads is inside its very first job: the child
// makes an engine of its own and runs jobs on it, and no job pays a one-time system call.
//
// The window is forced, not hoped for. The job's first claim blocks (RunOptions::onClaim) until
// the fork is done. And should the job make the membarrier registration that the engine's lock
// needs (20-30 ms in a process with several threads, the window a fork would hit), this
// executable's own syscall() holds that call until the fork is done as well: the fork then
// happens inside it, and the test sees that a job made it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "swath/engine.h"

namespace {

// Set while the test's first job runs: a registration made then is held until `g_forked`.
std::atomic<bool> g_holdRegistrations{false};
std::atomic<int> g_registrationsInJobs{0};
std::atomic<bool> g_forked{false};

void wait_until_forked() {
  while (!g_forked.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

// Every call of syscall() in the process comes here (the engine's futex and membarrier calls
// among them) and goes on to the C library's.
extern "C" long syscall(long number, ...) {
  va_list args;
  va_start(args, number);
  long a[6];
  for (long& x : a) x = va_arg(args, long);
  va_end(args);
  using Syscall = long (*)(long, ...);
  static const auto real = reinterpret_cast<Syscall>(dlsym(RTLD_NEXT, "syscall"));
  if (number == SYS_membarrier && a[0] == MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED &&
      g_holdRegistrations.load()) {
    ++g_registrationsInJobs;
    wait_until_forked();
  }
  return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

namespace swath {
namespace {

// A square-root job of `n` elements on `engine`; true when every element is right.
bool sqrt_job_runs(Engine& engine, int n, const RunOptions& options = {}) {
  std::vector<float> in(static_cast<std::size_t>(n)), out(in.size(), -1.0f);
  for (int i = 0; i < n; ++i)
    in[static_cast<std::size_t>(i)] = static_cast<float>(i % 4096 * (i % 4096));
  UnaryF32Job job{in.data(), out.data()};
  if (!engine.run("SqrtKernel", &job, n, options).ok()) return false;
  for (int i = 0; i < n; ++i)
    if (out[static_cast<std::size_t>(i)] != static_cast<float>(i % 4096)) return false;
  return true;
}

TEST(ForkDuringFirstJob, TheChildsOwnEngineRunsAndNoJobRegistersBarriers) {
  // In a child, so that this process's first job is the one the test starts.
  const int code = test::run_in_child([] {
    const Library lib = Library::open(test::library_path());
    Engine engine(lib, {.threads = 2});
    std::atomic<bool> insideJob{false};
    g_holdRegistrations = true;
    RunOptions blocking;
    blocking.onClaim = [&](int32_t) {
      if (insideJob.exchange(true)) return;
      wait_until_forked();
    };
    bool firstJobRan = false;
    std::thread first([&] { firstJobRan = sqrt_job_runs(engine, 1000, blocking); });
    // Inside the job: at its first claim, or held inside a registration the job made.
    while (!insideJob.load() && g_registrationsInJobs.load() == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const int childCode = test::run_in_child(
        [&] {
          g_holdRegistrations = false;
          g_forked = true;
          constexpr int kOwnThreads = test::forked_child_threads(2);
          Engine own(lib, {.threads = kOwnThreads});
          EXPECT_TRUE(sqrt_job_runs(own, 1000)) << "the child's first job";
          EXPECT_TRUE(sqrt_job_runs(own, 100000)) << "the child's second job";
        },
        std::chrono::seconds(30));
    g_forked = true;
    first.join();
    g_holdRegistrations = false;
    EXPECT_EQ(childCode, 0) << "the forked child's engine did not run its jobs";
    EXPECT_TRUE(firstJobRan);
    EXPECT_EQ(g_registrationsInJobs.load(), 0) << "a job made the membarrier registration";
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace swath

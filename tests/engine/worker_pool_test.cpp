// The worker pool seen from outside: how many workers a job starts, which threads a job wakes,
// that idle workers block, the range sizes the engine picks, and its thread counts.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_entries.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

// Every range handed out, with the worker and the kernel thread that got it; and every entry
// call's worker, ranges or not.
std::mutex g_logMutex;
struct Log {
  std::vector<std::pair<int32_t, int32_t>> ranges;
  std::map<int32_t, pid_t> callThreads;  // worker -> thread id of its entry call
  int calls = 0;
};

void logging_entry(void* job, uint64_t, void* patchData, void* ranges, int32_t jobIndex) {
  Log& log = **static_cast<Log**>(job);
  {
    std::lock_guard lock(g_logMutex);
    log.callThreads[jobIndex] = static_cast<pid_t>(syscall(SYS_gettid));
    ++log.calls;
  }
  test::range_loop(job, patchData, ranges, jobIndex, [&](int32_t begin, int32_t end) {
    std::lock_guard lock(g_logMutex);
    log.ranges.emplace_back(begin, end);
  });
}

Log run_logged(Engine& engine, int64_t length, const RunOptions& options) {
  Log log;
  Log* record = &log;
  const JobResult r = engine.run_entry(logging_entry, &record, sizeof record, length, options);
  EXPECT_TRUE(r.ok()) << r.describe();
  return log;
}

// ---- Thread states, from /proc ---------------------------------------------------------------

// The scheduler state letter of one of this process's threads ('R' running, 'S' blocked, ...).
char thread_state(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');  // the name in parentheses may hold spaces
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// How often the thread has blocked: it grows by one each time the thread is woken and blocks
// again.
long voluntary_switches(pid_t tid) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("voluntary_ctxt_switches:")) return std::stol(line.substr(24));
  }
  return -1;
}

// Waits until every thread in `tids` is blocked, which an idle engine's workers are after a
// short spin. The bound only keeps a broken pool from hanging the test.
bool all_blocked(const std::vector<pid_t>& tids) {
  for (int attempt = 0; attempt < 2000; ++attempt) {
    if (std::all_of(tids.begin(), tids.end(), [](pid_t t) { return thread_state(t) == 'S'; }))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The helper threads of `engine`, found by a job that hands every worker one index.
std::vector<pid_t> helper_threads(Engine& engine) {
  RunOptions options;
  for (int w = 0; w < engine.threads(); ++w) options.schedule.push_back({{w, w + 1}});
  const Log log = run_logged(engine, engine.threads(), options);
  std::vector<pid_t> helpers;
  for (const auto& [worker, tid] : log.callThreads) {
    if (worker > 0) helpers.push_back(tid);
  }
  return helpers;
}

TEST(WorkerPool, IdleWorkersBlock) {
  Engine engine({.threads = 4});
  const std::vector<pid_t> helpers = helper_threads(engine);
  ASSERT_EQ(helpers.size(), 3u);
  EXPECT_TRUE(all_blocked(helpers));
  // Blocked, they stay blocked while nothing runs.
  std::vector<long> before;
  for (pid_t t : helpers) before.push_back(voluntary_switches(t));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (std::size_t i = 0; i < helpers.size(); ++i) {
    EXPECT_EQ(thread_state(helpers[i]), 'S');
    EXPECT_EQ(voluntary_switches(helpers[i]), before[i]);
  }
}

TEST(WorkerPool, AJobWakesOnlyTheWorkersItHasRangesFor) {
  Engine engine({.threads = 8});
  const std::vector<pid_t> helpers = helper_threads(engine);  // helpers[h] runs worker h + 1
  ASSERT_EQ(helpers.size(), 7u);
  struct Case {
    int64_t length;
    int32_t rangeSize;
    int workers;  // entry calls the job makes
  } cases[] = {{3, 1, 3}, {0, 5, 1}, {1, 0, 1}, {16, 0, 1}, {64, 16, 4}, {1000, 1, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << c.length << ", range size " << c.rangeSize);
    ASSERT_TRUE(all_blocked(helpers));
    std::vector<long> before;
    for (pid_t t : helpers) before.push_back(voluntary_switches(t));
    const Log log = run_logged(engine, c.length, {.rangeSize = c.rangeSize});
    EXPECT_EQ(log.calls, c.workers);
    ASSERT_TRUE(all_blocked(helpers));
    // Helpers the job had no worker for were never woken.
    for (int h = c.workers - 1; h < 7; ++h)
      EXPECT_EQ(voluntary_switches(helpers[h]), before[h]) << "helper of worker " << h + 1;
  }
}

TEST(WorkerPool, AnExplicitScheduleKeepsItsWorkerCount) {
  Engine engine({.threads = 4});
  RunOptions options;
  options.schedule = {{{0, 2}}, {}, {}, {{2, 4}}};  // two workers without ranges
  const Log log = run_logged(engine, 4, options);
  EXPECT_EQ(log.calls, 4);
  EXPECT_EQ(log.callThreads.size(), 4u);
}

TEST(WorkerPool, WorkersArePersistentThreads) {
  Engine engine({.threads = 3});
  RunOptions options;
  options.schedule = {{{0, 1}}, {{1, 2}}, {{2, 3}}};
  std::map<int32_t, std::thread::id> first, second;
  for (const test::Handed& h : test::record_run(engine, 3, options)) first[h.worker] = h.thread;
  for (const test::Handed& h : test::record_run(engine, 3, options)) second[h.worker] = h.thread;
  EXPECT_EQ(first, second);
  EXPECT_EQ(first[0], std::this_thread::get_id());  // worker 0 is the calling thread
  EXPECT_EQ(std::set<std::thread::id>({first[0], first[1], first[2]}).size(), 3u);
}

// ---- Range sizes chosen by the engine --------------------------------------------------------

// Lengths around the steps of the engine's choice for `threads` workers of 4-byte elements: a
// range holds at least 16K of them, and there are up to 16 ranges per worker.
std::vector<int64_t> boundary_lengths(int threads) {
  std::set<int64_t> lengths = {0, 1, 63, 64, 65, kMaxInt - 1, kMaxInt};
  for (int64_t step : {int64_t{16384}, int64_t{16384} * threads, int64_t{16384} * threads * 16,
                       int64_t{16384} * threads * 16 * 7 + 64 * threads}) {
    for (int64_t delta : {-1, 0, 1}) lengths.insert(step + delta);
  }
  for (int64_t multiple : {threads, 2 * threads, 17 * threads})
    for (int64_t delta : {-1, 0, 1}) lengths.insert(multiple * 16384 + delta);
  return {lengths.begin(), lengths.end()};
}

TEST(ChosenRangeSize, CoversEveryIndexOnce) {
  for (int threads : {1, 3, 4, 15}) {
    Engine engine({.threads = threads});
    for (int64_t length : boundary_lengths(threads)) {
      SCOPED_TRACE(testing::Message() << threads << " threads, length " << length);
      Log log = run_logged(engine, length, {});
      std::sort(log.ranges.begin(), log.ranges.end());
      int64_t next = 0;
      for (const auto& [begin, end] : log.ranges) {
        ASSERT_EQ(begin, next);
        ASSERT_GT(end, begin);
        next = end;
      }
      EXPECT_EQ(next, length);
      EXPECT_LE(log.ranges.size(), std::max<std::size_t>(1, 16u * threads));
      EXPECT_LE(log.calls, std::max<int64_t>(1, std::min<int64_t>(threads, length)));
      // One worker gets the whole job as one range; so does a job too small to share.
      if (threads == 1 || length <= 2 * 16384) {
        EXPECT_LE(log.ranges.size(), 1u);
      }
    }
  }
}

TEST(ChosenRangeSize, AnExplicitSizeWins) {
  Engine engine({.threads = 4});
  const Log log = run_logged(engine, 1000, {.rangeSize = 300});
  std::vector<std::pair<int32_t, int32_t>> ranges = log.ranges;
  std::sort(ranges.begin(), ranges.end());
  EXPECT_EQ(ranges, (std::vector<std::pair<int32_t, int32_t>>{
                        {0, 300}, {300, 600}, {600, 900}, {900, 1000}}));
}

// ---- Thread counts ---------------------------------------------------------------------------

TEST(ThreadCount, OnlyOneTo1024ThreadsAreAccepted) {
  EXPECT_THROW(Engine({.threads = -1}), swath::Error);
  EXPECT_THROW(Engine({.threads = 0}), swath::Error);
  EXPECT_EQ(Engine({.threads = 3}).threads(), 3);
  EXPECT_EQ(Engine().threads(), swath::hardware_threads());
  // Refused before any thread starts, however large.
  for (int threads : {swath::kMaxEngineThreads + 1, 100000, std::numeric_limits<int>::max()}) {
    try {
      Engine engine({.threads = threads});
      ADD_FAILURE() << threads << " threads were accepted";
    } catch (const swath::Error& e) {
      EXPECT_STREQ(
          e.what(),
          ("an engine may have at most 1024 threads, not " + std::to_string(threads)).c_str());
    }
  }
}

TEST(ThreadCount, FollowsTheAffinityMask) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
  }
  EXPECT_EQ(hardware_threads(), static_cast<int>(cpus.size()));
  for (std::size_t keep : {std::size_t{1}, std::size_t{2}}) {
    if (keep > cpus.size()) continue;
    SCOPED_TRACE(testing::Message() << keep << " CPUs");
    const int code = test::run_in_child([&] {
      cpu_set_t narrowed;
      CPU_ZERO(&narrowed);
      for (std::size_t i = 0; i < keep; ++i) CPU_SET(cpus[i], &narrowed);
      ASSERT_EQ(sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
      EXPECT_EQ(hardware_threads(), static_cast<int>(keep));
      EXPECT_EQ(Engine().threads(), static_cast<int>(keep));
    });
    EXPECT_EQ(code, 0);
  }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A limit on address space leaves no room for the workers' stacks: the engine reports it as an
// Error and joins the workers it did start. (The sanitizers reserve too much memory for this.)
TEST(ThreadCount, AWorkerThatCannotStartIsAnError) {
#if defined(SWATH_TEST_UNDER_EMULATION)
  GTEST_SKIP() << "qemu-user applies no address-space limit to the program it emulates";
#endif
  const int code = test::run_in_child([] {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                     (rlim_t{64} << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    try {
      Engine engine({.threads = 64});  // 63 stacks of 8 MiB each do not fit in 64 MiB
      ADD_FAILURE() << "the engine started";
    } catch (const Error& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with("cannot start worker thread ")) << e.what();
      EXPECT_TRUE(std::string(e.what()).find(" of 64: ") != std::string::npos) << e.what();
    }
  });
  EXPECT_EQ(code, 0);
}
#endif

}  // namespace
}  // namespace swath

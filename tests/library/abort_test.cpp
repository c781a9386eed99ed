// Aborts: an abort ends its job and the hand-out, the frame chain is put back, the first failure
// is the one reported, a hook's exception ends the job, and the next job runs normally.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/fake_entries.h"
#include "swath/engine.h"

namespace swath::test {
namespace {

// Worker `aborter` aborts on its first range, after linking a frame it never unlinks. The
// others, once they have a range, wait until the abort is under way before asking for more.
struct AbortJob {
  int32_t aborter;
  const char* type;
  const char* message;
  std::atomic<bool>* issued;
  std::atomic<int>* handedAfterFirst;
};

void abort_entry(void* job, uint64_t, void* patchData, void* ranges, int32_t jobIndex) {
  const AbortJob& j = *static_cast<AbortJob*>(job);
  static char frame;
  *swath::frame_chain_slot() = reinterpret_cast<swath::AbortFrame*>(&frame);
  bool first = true;
  range_loop(job, patchData, ranges, jobIndex, [&](int32_t, int32_t) {
    if (jobIndex == j.aborter) {
      j.issued->store(true);
      host_abort(j.type, j.message);
    }
    if (!first) ++*j.handedAfterFirst;
    first = false;
    while (!j.issued->load()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  *swath::frame_chain_slot() = nullptr;
}

// Checks that every entry call starts with an empty frame chain.
std::atomic<int> g_dirtyChains{0};
void clean_chain_entry(void* job, uint64_t, void* patchData, void* ranges, int32_t jobIndex) {
  if (*swath::frame_chain_slot() != nullptr) ++g_dirtyChains;
  mark_entry(job, 0, patchData, ranges, jobIndex);
}

TEST(Abort, EndsTheJobAndStopsTheHandout) {
  Engine engine({.threads = 3});
  struct Case {
    int32_t aborter;  // 0 runs on the calling thread, 1 and 2 on pool threads
  } cases[] = {{1}, {0}, {2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aborter);
    std::atomic<bool> issued{false};
    std::atomic<int> handedAfterFirst{0};
    AbortJob job{c.aborter, "TestFailure", "index 0 failed", &issued, &handedAfterFirst};
    RunOptions options;
    options.schedule.resize(3);
    int32_t next = 0;
    for (int32_t w = 0; w < 3; ++w) {
      for (int i = 0; i < 50; ++i, ++next)
        options.schedule[static_cast<std::size_t>(w)].push_back({next, next + 1});
    }
    JobResult r = engine.run_entry(abort_entry, &job, sizeof job, next, options);
    EXPECT_TRUE(r.aborted());
    EXPECT_EQ(r.exceptionType, "TestFailure");
    EXPECT_EQ(r.message, "index 0 failed");
    EXPECT_EQ(r.describe(), "TestFailure: index 0 failed");
    EXPECT_EQ(handedAfterFirst, 0);
    EXPECT_EQ(*swath::frame_chain_slot(), nullptr);

    // The next job runs normally, on threads whose frame chains were put back.
    g_dirtyChains = 0;
    std::vector<std::atomic<int>> hits(3000);
    std::atomic<int> ranges{0};
    MarkJob mark{hits.data(), &ranges};
    JobResult after =
        engine.run_entry(clean_chain_entry, &mark, sizeof mark, 3000, {.rangeSize = 10});
    EXPECT_TRUE(after.ok()) << after.describe();
    EXPECT_EQ(g_dirtyChains, 0);
    for (auto& h : hits) ASSERT_EQ(h, 1);
  }
}

// A one-worker job without hooks keeps its failure apart from its result until it ends; each
// such job reports its own failure, and one that completes reports none.
TEST(Abort, OneWorkerJobsReportOnlyTheirOwnFailure) {
  Engine engine({.threads = 2});
  std::atomic<bool> issued{false};
  std::atomic<int> unused{0};
  const RunOptions alone{.threads = 1};
  AbortJob first{0, "FirstType", "first message", &issued, &unused};
  EXPECT_EQ(engine.run_entry(abort_entry, &first, sizeof first, 4, alone).describe(),
            "FirstType: first message");

  std::vector<std::atomic<int>> hits(20);
  std::atomic<int> ranges{0};
  MarkJob mark{hits.data(), &ranges};
  const JobResult completed = engine.run_entry(mark_entry, &mark, sizeof mark, 20, alone);
  EXPECT_TRUE(completed.ok()) << completed.describe();
  EXPECT_EQ(completed.exceptionType, "");
  EXPECT_EQ(completed.message, "");

  AbortJob second{0, "SecondType", "second", &issued, &unused};
  EXPECT_EQ(engine.run_entry(abort_entry, &second, sizeof second, 4, alone).describe(),
            "SecondType: second");
  EXPECT_EQ(*swath::frame_chain_slot(), nullptr);
}

// Worker 0 aborts at once; worker 1 aborts later with another message.
void two_abort_entry(void* job, uint64_t, void*, void*, int32_t jobIndex) {
  const AbortJob& j = *static_cast<AbortJob*>(job);
  if (jobIndex == 0) {
    j.issued->store(true);
    host_abort("First", "first failure");
  }
  while (!j.issued->load()) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  host_abort("Second", "second failure");
}

TEST(Abort, FirstAbortWins) {
  Engine engine({.threads = 2});
  std::atomic<bool> issued{false};
  std::atomic<int> unused{0};
  AbortJob job{0, nullptr, nullptr, &issued, &unused};
  RunOptions options;
  options.schedule = {{}, {}};
  JobResult r = engine.run_entry(two_abort_entry, &job, sizeof job, 0, options);
  EXPECT_EQ(r.describe(), "First: first failure");
}

TEST(Abort, HookExceptionsEndTheJob) {
  Engine engine({.threads = 2});
  std::atomic<int> hits[8];
  std::atomic<int> ranges{0};
  MarkJob job{hits, &ranges};
  RunOptions options{.rangeSize = 1};
  options.onPatch = [](int32_t, int32_t begin, int32_t) {
    if (begin == 3) throw std::runtime_error("no range 3");
  };
  JobResult r = engine.run_entry(mark_entry, &job, sizeof job, 8, options);
  EXPECT_EQ(r.describe(), "HookError: no range 3");
  EXPECT_EQ(hits[3], 0);
  EXPECT_EQ(*swath::frame_chain_slot(), nullptr);
}

}  // namespace
}  // namespace swath::test

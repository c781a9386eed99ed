// A job started from a hook runs on the hook's thread, keeps its abort apart from the job that
// started it, and leaves that job's frame chain as it found it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/fake_entries.h"
#include "swath/engine.h"

namespace swath::test {
namespace {

struct NestedLog {
  std::thread::id entryThread;
  int32_t entryWorker = -1;
};
NestedLog g_nested;

// Links its own frame on top of the chain, records where it runs, then aborts.
void nested_abort_entry(void*, uint64_t, void*, void* ranges, int32_t jobIndex) {
  static char frame;
  *swath::frame_chain_slot() = reinterpret_cast<swath::AbortFrame*>(&frame);
  int32_t begin = 0, end = 0;
  claim(ranges, jobIndex, &begin, &end);
  g_nested = {std::this_thread::get_id(), jobIndex};
  host_abort("NestedFailure", "inner job failed");
}

// Links a frame for the whole call, as the library's entries do, and unlinks it on return.
void framed_entry(void* job, uint64_t, void* patchData, void* ranges, int32_t jobIndex) {
  swath::AbortFrame** slot = swath::frame_chain_slot();
  swath::AbortFrame* previous = *slot;
  char frame;
  *slot = reinterpret_cast<swath::AbortFrame*>(&frame);
  range_loop(job, patchData, ranges, jobIndex, [](int32_t, int32_t) {});
  *slot = previous;
}

TEST(Nested, JobFromAHookRunsOnTheSameThread) {
  Engine engine({.threads = 2});
  std::atomic<bool> done{false};
  std::thread::id hookThread;
  swath::AbortFrame* headBefore = nullptr;
  swath::AbortFrame* headAfter = nullptr;
  JobResult inner, innerCompleted;
  std::vector<std::atomic<int>> innerHits(50);
  std::atomic<int> innerRanges{0};

  RunOptions options{.rangeSize = 1};
  options.onClaim = [&](int32_t jobIndex) {
    if (jobIndex != 1 || done.exchange(true)) return;
    hookThread = std::this_thread::get_id();
    headBefore = *swath::frame_chain_slot();
    inner = engine.run_entry(nested_abort_entry, nullptr, 0, 10, {});
    headAfter = *swath::frame_chain_slot();
    MarkJob mark{innerHits.data(), &innerRanges};
    innerCompleted = engine.run_entry(mark_entry, &mark, sizeof mark, 50, {.rangeSize = 7});
  };
  JobResult outer = engine.run_entry(framed_entry, nullptr, 0, 8, options);

  ASSERT_TRUE(done);
  EXPECT_TRUE(outer.ok()) << outer.describe();
  EXPECT_NE(hookThread, std::this_thread::get_id());  // worker 1 is a pool thread
  EXPECT_EQ(inner.describe(), "NestedFailure: inner job failed");
  EXPECT_EQ(g_nested.entryThread, hookThread);
  EXPECT_EQ(g_nested.entryWorker, 0);
  EXPECT_NE(headBefore, nullptr);  // the outer entry's frame
  EXPECT_EQ(headAfter, headBefore);
  EXPECT_TRUE(innerCompleted.ok()) << innerCompleted.describe();
  EXPECT_EQ(innerRanges, 8);
  for (auto& h : innerHits) EXPECT_EQ(h, 1);
  EXPECT_EQ(*swath::frame_chain_slot(), nullptr);
}

}  // namespace
}  // namespace swath::test

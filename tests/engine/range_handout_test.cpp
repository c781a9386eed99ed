// The range hand-out: every index once on any worker count and range size, nothing for a worker
// the job does not have, ranges near the largest length, explicit schedules as they stand, and
// checked windows narrowed to each range on each worker's own copy of the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "support/fake_entries.h"
#include "swath/engine.h"

namespace swath::test {
namespace {

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

TEST(Handout, CoversEveryIndexOnce) {
  Engine engine({.threads = 4});
  struct Case {
    int threads;
    int64_t length;
    int32_t rangeSize;
  } cases[] = {{1, 1000, 7}, {4, 1000, 7}, {4, 100003, 13}, {4, 5, 1000},
               {4, 0, 3},    {4, 64, 1},   {2, 1, 1},       {0, 4099, 4096}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.threads << " threads, length " << c.length << ", range size " << c.rangeSize);
    std::vector<std::atomic<int>> hits(static_cast<std::size_t>(c.length));
    std::atomic<int> ranges{0};
    MarkJob job{hits.data(), &ranges};
    JobResult r = engine.run_entry(mark_entry, &job, sizeof job, c.length,
                                   {.threads = c.threads, .rangeSize = c.rangeSize});
    ASSERT_TRUE(r.ok()) << r.describe();
    for (int64_t i = 0; i < c.length; ++i) ASSERT_EQ(hits[static_cast<std::size_t>(i)], 1) << i;
    EXPECT_EQ(ranges, (c.length + c.rangeSize - 1) / c.rangeSize);
  }
}

// Claims first as workers the job does not have, then runs as mark_entry.
std::atomic<int> g_foreignClaims{0};
void foreign_claim_entry(void* job, uint64_t, void* patchData, void* ranges, int32_t jobIndex) {
  int32_t begin = 0, end = 0;
  for (int32_t other : {-1, jobIndex + 8, std::numeric_limits<int32_t>::max()}) {
    if (claim(ranges, other, &begin, &end)) ++g_foreignClaims;
  }
  mark_entry(job, 0, patchData, ranges, jobIndex);
}

TEST(Handout, ClaimsAsAWorkerTheJobDoesNotHaveGetNothing) {
  Engine engine({.threads = 3});
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    g_foreignClaims = 0;
    std::vector<std::atomic<int>> hits(90);
    std::atomic<int> ranges{0};
    MarkJob job{hits.data(), &ranges};
    JobResult r = engine.run_entry(foreign_claim_entry, &job, sizeof job, 90,
                                   {.threads = threads, .rangeSize = 10});
    ASSERT_TRUE(r.ok()) << r.describe();
    EXPECT_EQ(g_foreignClaims, 0);
    for (auto& h : hits) ASSERT_EQ(h, 1);
  }
}

TEST(Handout, RangesNearTheLargestLengthDoNotOverflow) {
  Engine engine({.threads = 4});
  struct Case {
    int32_t rangeSize;
    std::vector<std::pair<int32_t, int32_t>> expected;
  } cases[] = {
      {kMaxInt, {{0, kMaxInt}}},
      {kMaxInt - 1, {{0, kMaxInt - 1}, {kMaxInt - 1, kMaxInt}}},
      {(1 << 30) - 1, {{0, (1 << 30) - 1}, {(1 << 30) - 1, kMaxInt - 1}, {kMaxInt - 1, kMaxInt}}}};
  for (const Case& c : cases) {
    std::vector<Handed> log = record_run(engine, kMaxInt, {.rangeSize = c.rangeSize});
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const Handed& h : log) got.emplace_back(h.begin, h.end);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.expected) << c.rangeSize;
  }
}

TEST(Handout, ExplicitScheduleIsHandedOutAsItStands) {
  Engine engine({.threads = 4});
  // Empty and reversed ranges included; worker 2 gets nothing.
  RunOptions options;
  options.schedule = {{{0, 4}, {10, 12}}, {{5, 5}, {9, 6}}, {}, {{4, 9}}};
  std::mutex mutex;
  std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> patched;
  options.onPatch = [&](int32_t worker, int32_t begin, int32_t count) {
    std::lock_guard lock(mutex);
    patched[worker].emplace_back(begin, count);
  };
  std::vector<Handed> log = record_run(engine, 12, options);

  std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> handed;
  for (const Handed& h : log) handed[h.worker].emplace_back(h.begin, h.end);
  for (int32_t w = 0; w < 4; ++w) {
    std::vector<std::pair<int32_t, int32_t>> expected, expectedPatches;
    for (ElementRange r : options.schedule[static_cast<std::size_t>(w)]) {
      expected.emplace_back(r.begin, r.end);
      expectedPatches.emplace_back(r.begin, r.end - r.begin);
    }
    EXPECT_EQ(handed[w], expected) << "worker " << w;
    EXPECT_EQ(patched[w], expectedPatches) << "worker " << w;
  }
}

// Records the checked windows of an UnpackJob as the entry sees them after each patch.
struct Window {
  int32_t begin, end, lowMin, lowMax, highMin, highMax;
  const uint32_t* input;
};
std::mutex g_windowMutex;
std::vector<Window> g_windows;

void window_entry(void* job, uint64_t, void* patchData, void* ranges, int32_t jobIndex) {
  const auto& j = *static_cast<swath::UnpackJob*>(job);
  range_loop(job, patchData, ranges, jobIndex, [&](int32_t begin, int32_t end) {
    std::lock_guard lock(g_windowMutex);
    g_windows.push_back({begin, end, j.lowOutput.minIndex, j.lowOutput.maxIndex,
                         j.highOutput.minIndex, j.highOutput.maxIndex, j.input});
  });
}

TEST(Handout, NarrowsCheckedWindowsOnEachWorkersCopy) {
  Engine engine({.threads = 2});
  const swath::KernelInfo& unpack = *swath::find_kernel("UnpackUInt32ToFloatPairKernel");
  uint32_t input[10] = {};
  float low[10], high[10];
  swath::UnpackJob job{};
  job.input = input;
  job.lowOutput = {low, 10, 0, 9, {}, 0};
  job.highOutput = {high, 10, 0, 9, {}, 0};

  struct Case {
    const char* name;
    bool layout;  // run with the kernel's layout, or as a plain record of its size
    RunOptions options;
    // The window seen with each range, in hand-out order; empty: exactly the range.
    std::vector<std::pair<int32_t, int32_t>> expected;
  } cases[] = {
      {"default hand-out", true, {.rangeSize = 3}, {}},
      // Empty and reversed ranges leave the window as the range before left it.
      {"empty ranges", true, {.schedule = {{{5, 5}, {2, 4}, {7, 6}}}}, {{0, 9}, {2, 3}, {2, 3}}},
      {"plain record", false, {.rangeSize = 4}, {{0, 9}, {0, 9}, {0, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_windows.clear();
    JobResult r = c.layout ? engine.run_entry(window_entry, unpack, &job, 10, c.options)
                           : engine.run_entry(window_entry, &job, sizeof job, 10, c.options);
    ASSERT_TRUE(r.ok()) << r.describe();
    ASSERT_EQ(g_windows.size(), c.expected.empty() ? 4u : c.expected.size());
    for (std::size_t i = 0; i < g_windows.size(); ++i) {
      const Window& w = g_windows[i];
      const auto [lo, hi] = c.expected.empty() ? std::pair(w.begin, w.end - 1) : c.expected[i];
      EXPECT_EQ(w.lowMin, lo) << w.begin;
      EXPECT_EQ(w.lowMax, hi) << w.begin;
      EXPECT_EQ(w.highMin, lo) << w.begin;
      EXPECT_EQ(w.highMax, hi) << w.begin;
      EXPECT_EQ(w.input, input);
    }
    // The caller's record is never written.
    EXPECT_EQ(job.lowOutput.minIndex, 0);
    EXPECT_EQ(job.lowOutput.maxIndex, 9);
    EXPECT_EQ(job.highOutput.maxIndex, 9);
  }
}

}  // namespace
}  // namespace swath::test

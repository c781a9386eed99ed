// Jobs started on one engine by several threads: each caller gets its own job done, and one job
// runs at a time, whether the engine's run lock is held by its fast path or by the futex lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "support/fake_entries.h"
#include "swath/engine.h"

namespace swath::test {
namespace {

TEST(ConcurrentJobs, EachCallerGetsItsOwnJob) {
  Engine engine({.threads = 3});
  constexpr int kLength = 20000;
  auto caller = [&](std::vector<std::atomic<int>>& hits, JobResult& result) {
    for (int round = 0; round < 20; ++round) {
      std::atomic<int> ranges{0};
      MarkJob job{hits.data(), &ranges};
      result = engine.run_entry(mark_entry, &job, sizeof job, kLength, {.rangeSize = 97});
      if (!result.ok()) return;
    }
  };
  std::vector<std::atomic<int>> a(kLength), b(kLength);
  JobResult ra, rb;
  std::thread other([&] { caller(b, rb); });
  caller(a, ra);
  other.join();
  EXPECT_TRUE(ra.ok() && rb.ok());
  for (int i = 0; i < kLength; ++i) ASSERT_TRUE(a[i] == 20 && b[i] == 20) << i;
}

// An entry that holds its job open until told, and notes whether another job ran meanwhile.
struct HoldJob {
  std::atomic<int>* running;  // jobs inside an entry call now
  std::atomic<bool>* overlapped;
  std::atomic<bool>* entered;
  std::atomic<bool>* release;  // nullptr: return at once
};

void hold_entry(void* job, uint64_t, void*, void*, int32_t) {
  const HoldJob& j = *static_cast<HoldJob*>(job);
  if (j.running->fetch_add(1) != 0) j.overlapped->store(true);
  j.entered->store(true);
  while (j.release && !j.release->load()) std::this_thread::yield();
  j.running->fetch_sub(1);
}

// A job started while another runs waits for it: the first thread to use an engine takes its
// run lock by a fast path, which a second thread must still wait for, and which it takes over.
TEST(ConcurrentJobs, AJobStartedWhileAnotherRunsWaitsForIt) {
  for (int threads : {1, 3}) {
    Engine engine({.threads = threads});
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    // `holder` runs a job that stays open until `other`'s job has been started for a while.
    auto overlap_once = [&](bool holderIsMain) {
      std::atomic<bool> held{false}, release{false}, otherEntered{false};
      HoldJob holding{&running, &overlapped, &held, &release};
      HoldJob quick{&running, &overlapped, &otherEntered, nullptr};
      auto hold = [&] {
        return engine.run_entry(hold_entry, &holding, sizeof holding, 1, {.threads = 1});
      };
      auto other = [&] {
        while (!held.load()) std::this_thread::yield();
        return engine.run_entry(hold_entry, &quick, sizeof quick, 1, {.threads = 1});
      };
      JobResult a, b;
      std::thread second([&] { (holderIsMain ? b : a) = holderIsMain ? other() : hold(); });
      std::thread releaser([&] {
        while (!held.load()) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(otherEntered.load()) << "a job ran while another held the engine";
        release.store(true);
      });
      (holderIsMain ? a : b) = holderIsMain ? hold() : other();
      second.join();
      releaser.join();
      EXPECT_TRUE(a.ok() && b.ok());
      EXPECT_TRUE(otherEntered.load());
    };
    // A first job gives this thread the fast path.
    std::atomic<bool> entered{false};
    HoldJob first{&running, &overlapped, &entered, nullptr};
    ASSERT_TRUE(engine.run_entry(hold_entry, &first, sizeof first, 1, {.threads = 1}).ok());
    overlap_once(true);   // this thread holds the engine by the fast path; the other takes it over
    overlap_once(false);  // another thread holds it while this one waits
    overlap_once(true);   // and this one again, through the same lock as every thread now
    EXPECT_FALSE(overlapped.load()) << threads << " threads";
  }
}

}  // namespace
}  // namespace swath::test

// Pieces of fake kernel entries: the host functions as the library calls them, its range loop
// (claim, patch, visit, until the host has nothing left), and entries built from them that the
// engine's suites share.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "swath/engine.h"

namespace swath::test {

template <typename Fn>
Fn host(const char* name) {
  return reinterpret_cast<Fn>(host_function(name));
}

inline uint8_t claim(void* ranges, int32_t jobIndex, int32_t* begin, int32_t* end) {
  static const auto fn = host<ClaimRangeFn>(SWATH_HOST_CLAIM_RANGE);
  return fn(ranges, jobIndex, begin, end);
}

inline void patch(void* patchData, void* job, int32_t begin, int32_t count) {
  static const auto fn = host<PatchRangeWindowsFn>(SWATH_HOST_PATCH_RANGE_WINDOWS);
  fn(patchData, job, begin, count);
}

[[noreturn]] inline void host_abort(const char* type, const char* message) {
  static const auto fn = host<HostAbortFn>(SWATH_HOST_ABORT);
  fn(type, message);
  std::abort();
}

template <typename Visit>
void range_loop(void* job, void* patchData, void* ranges, int32_t jobIndex, Visit visit) {
  int32_t begin = 0, end = 0;
  while (claim(ranges, jobIndex, &begin, &end) & 0xff) {
    patch(patchData, job, begin, end - begin);
    visit(begin, end);
  }
}

// Counts every index it is handed, and every entry call.
struct MarkJob {
  std::atomic<int>* hits;
  std::atomic<int>* ranges;
};
inline std::atomic<int> g_entryCalls{0};

inline void mark_entry(void* job, uint64_t, void* patchData, void* ranges, int32_t jobIndex) {
  ++g_entryCalls;
  const MarkJob& j = *static_cast<MarkJob*>(job);
  range_loop(job, patchData, ranges, jobIndex, [&](int32_t begin, int32_t end) {
    j.ranges->fetch_add(1);
    for (int32_t i = begin; i < end; ++i) j.hits[i].fetch_add(1);
  });
}

// Records each range as handed out, with the worker and its thread.
struct Handed {
  int32_t worker, begin, end;
  std::thread::id thread;
};
struct RecordJob {
  std::mutex* mutex;
  std::vector<Handed>* log;
};

inline void record_entry(void* job, uint64_t, void* patchData, void* ranges, int32_t jobIndex) {
  const RecordJob& j = *static_cast<RecordJob*>(job);
  range_loop(job, patchData, ranges, jobIndex, [&](int32_t begin, int32_t end) {
    std::lock_guard lock(*j.mutex);
    j.log->push_back({jobIndex, begin, end, std::this_thread::get_id()});
  });
}

// The ranges of a job of `length` elements, in the order they were handed out.
inline std::vector<Handed> record_run(Engine& engine, int64_t length, const RunOptions& options) {
  std::mutex mutex;
  std::vector<Handed> log;
  RecordJob job{&mutex, &log};
  const JobResult r = engine.run_entry(record_entry, &job, sizeof job, length, options);
  EXPECT_TRUE(r.ok()) << r.describe();
  return log;
}

}  // namespace swath::test

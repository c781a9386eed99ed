// The engine's persistent worker threads, and the general jobs they run (job.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "job.h"
#include "run_lock.h"

namespace swath {

// threads - 1 helper threads; the thread that starts a job runs its worker 0 itself, helper h
// runs worker h + 1. A helper that finishes a job waits awake briefly for the next one, then
// blocks on a futex; an idle engine uses no CPU.
struct Engine::Pool {
  explicit Pool(int threads);  // throws Error when a thread cannot be started
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // Runs a request that passed its checks as a general job of up to `workers` workers. The
  // request is taken by value, so that the engine builds it only for a general job.
  JobResult run(internal::JobRequest request, const RunOptions& options, int workers);
  // Held while a top-level job runs.
  internal::RunLock& run_lock() { return runLock_; }

 private:
  // Runs every worker of `job` (at most the pool's threads) and returns when all have finished.
  // Only one job runs at a time; callers hold runLock_.
  void execute(internal::JobState& job);

  struct alignas(64) Helper {
    std::atomic<internal::JobState*> job{nullptr};  // handed over by execute, taken by the helper
    std::atomic<uint32_t> asleep{0};                // 1 while the helper blocks (or is about to)
    uint32_t wakeBit = 1;                           // the bit its futex wait names
    std::thread thread;
  };
  void helper_main(Helper& self, int32_t worker);
  // The helper's next job, or nullptr when the pool stops. Spins first when `spin` is set.
  internal::JobState* next_job(Helper& self, bool spin);
  void wake_helpers(int count);
  void wait_for_helpers();
  void stop_helpers();

  int helperCount_ = 0;  // helpers started
  std::unique_ptr<Helper[]> helpers_;
  internal::RunLock runLock_;  // serializes the engine's top-level jobs
  // Bumped for every job with helpers and at stop; sleeping helpers block on it.
  alignas(64) std::atomic<uint32_t> epoch_{0};
  // Helpers still running the current job, plus kCallerWaiting once the caller blocks.
  alignas(64) std::atomic<uint32_t> pending_{0};
  alignas(64) std::atomic<bool> stopping_{false};
};

}  // namespace swath

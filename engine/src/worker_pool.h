// The engine's persistent worker threads.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "job.h"

namespace swath {

// threads - 1 helper threads, parked between jobs; the thread that starts a job runs its
// worker 0 itself.
struct Engine::Pool {
  explicit Pool(int threads);
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  int threads() const { return threads_; }
  // Runs a request that passed its checks (defined with the engine).
  JobResult run(KernelEntry entry, const KernelInfo* kernel, void* job, std::size_t jobSize,
                int64_t length, const RunOptions& options);

 private:
  // Runs every worker of `job` (at most threads()) and returns when all have finished. Only
  // one job runs at a time; callers hold runMutex.
  void execute(internal::JobState& job);

  struct Helper {
    std::thread thread;
    std::condition_variable wake;       // job was set, or the pool stops
    internal::JobState* job = nullptr;  // set while the helper has work
  };
  void helper_main(Helper* self, int32_t worker);
  void stop_helpers();

  int threads_;
  std::mutex runMutex;                            // serializes the engine's top-level jobs
  std::vector<std::unique_ptr<Helper>> helpers_;  // helpers_[i] runs worker i + 1
  std::mutex mutex_;                              // guards the fields below and Helper::job
  std::condition_variable done_;                  // the last helper of a job has finished
  int running_ = 0;                               // helpers still working on the current job
  bool stopping_ = false;
};

}  // namespace swath

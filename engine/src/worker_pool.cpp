// The persistent worker pool. No thread is created per job and no lock is taken on the way in
// or out of one: a job is handed to each helper it needs through that helper's own slot, and
// the helpers' completion is counted down on one word.
//
// A helper that finishes a job stays awake for a short while (spinning on its slot, then
// yielding between checks), so that back-to-back jobs find it awake; then it blocks on `epoch_`
// with a futex wait that names its bit. A job wakes its sleeping helpers with one futex call naming
// the bits of the helpers it needs, so they are woken together and no helper it does not need is
// woken (exactly so for up to 32 helpers; beyond that, a bit is shared by neighbouring helpers).
#include "worker_pool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <system_error>

#include "futex.h"
#include "range_size.h"

namespace swath {
namespace {

// How long a helper (or the caller waiting for helpers) waits awake before it blocks: spinning
// for the first kSpinTime, then yielding its CPU between checks until kAwakeTime, so that on a
// busy machine the threads with work to do get the CPU.
constexpr auto kSpinTime = std::chrono::microseconds(2);
constexpr auto kAwakeTime = std::chrono::microseconds(50);
constexpr uint32_t kCallerWaiting = 1u << 31;

uint32_t wake_bit(int helper, int helpers) {
  return 1u << (static_cast<int64_t>(helper) * 32 / helpers);
}

// Tells the core that this thread spins, so that a sibling hardware thread gets its resources.
inline void cpu_relax() {
#if defined(__x86_64__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Waits awake until `done()` or kAwakeTime has passed; true when done.
template <class Done>
bool spin_until(Done&& done) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (done()) return true;
      cpu_relax();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited >= kAwakeTime) return done();
    if (waited >= kSpinTime) sched_yield();
  }
}

// Blocks every asynchronous signal in the calling thread for its lifetime, so that the helpers
// started meanwhile inherit the mask: a process's signal handlers then run on its own threads,
// never on a helper in the middle of a job. The faults a kernel could raise itself stay
// deliverable.
class AsyncSignalsBlocked {
 public:
  AsyncSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&all, fault);
    pthread_sigmask(SIG_BLOCK, &all, &saved_);
  }
  ~AsyncSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  AsyncSignalsBlocked(const AsyncSignalsBlocked&) = delete;
  AsyncSignalsBlocked& operator=(const AsyncSignalsBlocked&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace

Engine::Pool::Pool(int threads) {
  const int helpers = threads - 1;
  helpers_ = std::make_unique<Helper[]>(static_cast<std::size_t>(std::max(helpers, 0)));
  for (int h = 0; h < helpers; ++h) helpers_[h].wakeBit = wake_bit(h, helpers);
  const AsyncSignalsBlocked inheritedByHelpers;
  for (; helperCount_ < helpers; ++helperCount_) {
    Helper& helper = helpers_[helperCount_];
    try {
      helper.thread = std::thread(&Pool::helper_main, this, std::ref(helper), helperCount_ + 1);
    } catch (const std::system_error& e) {
      stop_helpers();
      throw Error("cannot start worker thread " + std::to_string(helperCount_ + 1) + " of " +
                  std::to_string(threads) + ": " + e.what());
    }
  }
}

Engine::Pool::~Pool() { stop_helpers(); }

// A job started from inside an entry call (from a hook) has one worker, or its schedule's, run
// on the calling thread one after another under the lock its outermost job already holds: the
// pool is busy with that job. No more workers start than there are ranges: the rest would only
// wake up to find nothing.
JobResult Engine::Pool::run(internal::JobRequest request, const RunOptions& options, int workers) {
  const bool nested = internal::inside_entry_call();
  if (nested && internal::nesting_too_deep()) [[unlikely]] {
    JobResult refusal;
    refusal.status = JobResult::Status::rejected;
    refusal.message = internal::nesting_message();
    return refusal;
  }
  if (nested) workers = 1;
  // The widest array's elements; a bare entry's record counts as 4-byte elements.
  const std::size_t elementBytes = request.kernel ? std::max(elem_type_size(request.kernel->input),
                                                             elem_type_size(request.kernel->output))
                                                  : 4;
  const int64_t rangeSize =
      internal::range_size(request.length, options.rangeSize, elementBytes, workers);
  if (!options.schedule.empty()) {
    workers = static_cast<int>(options.schedule.size());
  } else {
    const int64_t ranges = (request.length + rangeSize - 1) / rangeSize;
    workers = static_cast<int>(std::clamp<int64_t>(ranges, 1, workers));
  }
  JobResult result;
  alignas(internal::kJobStateAlignment)
      internal::JobState state(request.entry, request.length, rangeSize, request.record, &result);
  internal::JobStorage storage;
  state.prepare(request, options, workers, storage);
  if (nested) {
    for (int32_t w = 0; w < state.workers; ++w) internal::run_entry_call(state, w);
  } else {
    internal::RunLock::Held held(runLock_);
    execute(state);
  }
  if (state.aborted.load(std::memory_order_acquire)) result.status = JobResult::Status::aborted;
  return result;
}

void Engine::Pool::stop_helpers() {
  stopping_.store(true);
  epoch_.fetch_add(1);
  internal::futex_wake(epoch_);
  for (int h = 0; h < helperCount_; ++h) helpers_[h].thread.join();
}

void Engine::Pool::execute(internal::JobState& job) {
  const int helpers = job.workers - 1;
  if (helpers > 0) {
    pending_.store(static_cast<uint32_t>(helpers), std::memory_order_relaxed);
    for (int h = 0; h < helpers; ++h) helpers_[h].job.store(&job);
    wake_helpers(helpers);
  }
  internal::run_entry_call(job, 0);
  if (helpers > 0) wait_for_helpers();
}

// Each store of a job above and each helper's `asleep` store before it reads its slot are
// sequentially consistent, so either the helper sees its job or this sees the helper asleep.
void Engine::Pool::wake_helpers(int count) {
  epoch_.fetch_add(1);
  uint32_t bits = 0;
  for (int h = 0; h < count; ++h) {
    if (helpers_[h].asleep.load()) bits |= helpers_[h].wakeBit;
  }
  if (bits) internal::futex_wake(epoch_, bits);
}

void Engine::Pool::wait_for_helpers() {
  auto done = [&] { return (pending_.load(std::memory_order_acquire) & ~kCallerWaiting) == 0; };
  if (spin_until(done)) return;
  uint32_t seen = pending_.fetch_or(kCallerWaiting, std::memory_order_acq_rel) | kCallerWaiting;
  while (seen != kCallerWaiting) {
    internal::futex_wait(pending_, seen);
    seen = pending_.load(std::memory_order_acquire);
  }
}

internal::JobState* Engine::Pool::next_job(Helper& self, bool spin) {
  auto ready = [&] {
    return self.job.load(std::memory_order_acquire) != nullptr ||
           stopping_.load(std::memory_order_relaxed);
  };
  if (!spin || !spin_until(ready)) {
    for (;;) {
      const uint32_t epoch = epoch_.load();
      self.asleep.store(1);
      if (self.job.load() || stopping_.load()) break;
      internal::futex_wait(epoch_, epoch, self.wakeBit);
      self.asleep.store(0, std::memory_order_relaxed);
      if (ready()) break;
    }
    self.asleep.store(0, std::memory_order_relaxed);
  }
  if (stopping_.load(std::memory_order_acquire)) return nullptr;
  // Only execute() fills the slot and only this thread empties it, so it holds the job.
  return self.job.exchange(nullptr, std::memory_order_acquire);
}

void Engine::Pool::helper_main(Helper& self, int32_t worker) {
  bool spin = false;  // nothing to wait for before the first job
  while (internal::JobState* job = next_job(self, spin)) {
    internal::run_entry_call(*job, worker);
    // The job's record may be gone once the count reaches zero: nothing of it is touched after.
    if (pending_.fetch_sub(1, std::memory_order_acq_rel) == (kCallerWaiting | 1))
      internal::futex_wake(pending_);
    spin = true;
  }
}

}  // namespace swath

// Engine: binds the library, checks run requests and runs jobs on the worker pool.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "binding.h"
#include "job_checks.h"
#include "library_state.h"
#include "range_size.h"
#include "worker_pool.h"

namespace swath {
namespace {

int resolve_thread_count(int requested) {
  if (requested < 1) {
    throw Error("an engine needs at least one thread, not " + std::to_string(requested));
  }
  if (requested > kMaxEngineThreads) {
    throw Error("an engine may have at most " + std::to_string(kMaxEngineThreads) +
                " threads, not " + std::to_string(requested));
  }
  return requested;
}

// The CPUs this process may run on; 0 when the affinity mask cannot be read. The set grows
// until it holds the kernel's mask, for machines with more CPUs than cpu_set_t covers.
int affinity_cpus() {
  for (int size = CPU_SETSIZE; size <= (1 << 20); size *= 2) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (!set) return 0;
    const std::size_t bytes = CPU_ALLOC_SIZE(size);
    CPU_ZERO_S(bytes, set);
    const bool read = sched_getaffinity(0, bytes, set) == 0;
    const int count = read ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (read) return count;
    if (errno != EINVAL) return 0;
  }
  return 0;
}

JobResult rejected(std::string message) {
  JobResult result;
  result.status = JobResult::Status::rejected;
  result.message = std::move(message);
  return result;
}

// What is wrong with a request's length or options, or an empty string. Only a request that
// fails the inline test reaches the checks that build a message.
std::string check_request(int64_t length, const RunOptions& options, int engineThreads) {
  if (internal::plainly_well_formed(length, options, engineThreads)) return {};
  return internal::check_length_and_options(length, options, engineThreads);
}

// The range size of a job on one worker: the caller's, or the whole job.
int64_t one_range(int64_t length, const RunOptions& options) {
  return options.rangeSize ? options.rangeSize : std::max<int64_t>(length, 1);
}

// Every live engine, so that a forked child can mark them all as the parent's. The lock is held
// across fork() (prepare and parent/child handlers), so the child never inherits it taken.
struct EngineRegistry {
  std::mutex lock;
  std::vector<Engine*> engines;
};
EngineRegistry& registry() {
  static EngineRegistry* r = new EngineRegistry;  // never destroyed: engines may outlive exit
  return *r;
}

constexpr const char* kForkedMessage =
    "this engine was made before the process forked, and its workers did not follow; a forked "
    "child needs an Engine of its own";

internal::JobRequest request_for(KernelEntry entry, const KernelInfo& kernel, void* job,
                                 int64_t length) {
  return {entry,
          &kernel,
          job,
          kernel.jobSize,
          length,
          internal::narrows_windows(kernel),
          std::max(elem_type_size(kernel.input), elem_type_size(kernel.output))};
}

}  // namespace

int hardware_threads() {
  if (const int cpus = affinity_cpus(); cpus > 0) return std::min(cpus, kMaxEngineThreads);
  return static_cast<int>(
      std::clamp(std::thread::hardware_concurrency(), 1u, unsigned{kMaxEngineThreads}));
}

// Runs a checked request. A job of one worker with no hooks and no windows to narrow runs
// alone, on the caller's record. A job started from inside an entry call (from a hook) runs on
// the calling thread, one worker after another; it must not wait for the pool, which is busy
// with the job that started it.
JobResult Engine::Pool::run(const internal::JobRequest& request, const RunOptions& options) {
  const bool nested = internal::inside_entry_call();
  if (nested && internal::nesting_too_deep()) [[unlikely]]
    return rejected(internal::nesting_message());
  const int wanted = nested ? 1 : options.threads ? options.threads : threads_;
  if (wanted == 1 && options.schedule.empty() && !options.onClaim && !options.onPatch &&
      !request.narrows) {
    return internal::alone_result(internal::run_alone(
        request.entry, request.job, request.length, one_range(request.length, options), runLock_));
  }
  JobResult result;
  alignas(internal::kJobStateAlignment)
      internal::JobState state(request.entry, request.length, 1, request.job, &result);
  run_spread(state, request, options, wanted, nested);
  if (state.aborted.load(std::memory_order_acquire)) result.status = JobResult::Status::aborted;
  return result;
}

void Engine::Pool::run_spread(internal::JobState& state, const internal::JobRequest& request,
                              const RunOptions& options, int wanted, bool nested) {
  state.rangeSize = wanted == 1 || options.rangeSize
                        ? one_range(request.length, options)
                        : internal::chosen_range_size(request.length, request.elementBytes, wanted);
  state.scheduled = !options.schedule.empty();
  if (state.scheduled) {
    state.workers = static_cast<int32_t>(options.schedule.size());
  } else {
    // No more workers than there are ranges: the rest would only wake up to find nothing.
    const int64_t ranges = (request.length + state.rangeSize - 1) / state.rangeSize;
    state.workers = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(wanted, ranges)));
  }
  internal::JobStorage storage;
  state.prepare(request, options, storage);
  if (nested) {
    for (int32_t w = 0; w < state.workers; ++w) internal::run_entry_call(state, w);
  } else {
    internal::RunLock::Held held(runLock_);
    if (state.workers == 1) {
      internal::run_entry_call(state, 0);
    } else {
      execute(state);
    }
  }
}

Engine::Engine(const Library& library, EngineOptions options)
    : library_(library.state_), threads_(resolve_thread_count(options.threads)) {
  if (!library_) throw Error("an engine cannot use a moved-from swath::Library");
  internal::bind_image(library_->handle, library_->path);
  plans_ = library_->plans.data();
  pool_ = std::make_unique<Pool>(threads_);
  enlist();
}

Engine::Engine(EngineOptions options)
    : library_(nullptr),
      threads_(resolve_thread_count(options.threads)),
      pool_(std::make_unique<Pool>(threads_)) {
  enlist();
}

void Engine::enlist() {
  static const bool handlersSet = [] {
    pthread_atfork([] { registry().lock.lock(); }, [] { registry().lock.unlock(); },
                   [] {
                     disown_after_fork();
                     registry().lock.unlock();
                   });
    return true;
  }();
  (void)handlersSet;
  const std::lock_guard<std::mutex> held(registry().lock);
  registry().engines.push_back(this);
}

void Engine::disown_after_fork() {
  for (Engine* engine : registry().engines) {
    engine->forkedAway_ = true;
    engine->plans_ = nullptr;  // so that no job takes the path that runs alone
  }
}

// A job still running would use the pool and the state after they are gone: that is ended
// here, loudly, rather than left to crash somewhere else later.
Engine::~Engine() {
  {
    const std::lock_guard<std::mutex> held(registry().lock);
    std::erase(registry().engines, this);
  }
  if (forkedAway_) {
    // The workers are the parent's: there is nothing to join, and their slots stay.
    (void)pool_.release();
    return;
  }
  if (pool_->run_lock().held()) {
    std::fputs(internal::inside_entry_call()
                   ? "swath: an Engine was destroyed from inside a job (a hook or an entry it "
                     "runs); ending the process\n"
                   : "swath: an Engine was destroyed while another thread runs a job on it; "
                     "ending the process\n",
               stderr);
    std::terminate();
  }
}

int Engine::threads() const { return threads_; }

JobResult Engine::run(std::string_view kernel, void* job, int64_t length,
                      const RunOptions& options) {
  const KernelInfo* info = find_kernel(kernel);
  if (!info) return rejected("unknown kernel '" + std::string(kernel) + "'");
  return run(*info, job, length, options);
}

// A one-worker request for a row of the table that its plan shows to be well formed goes
// straight to its entry call; anything else takes the checks that say what is wrong, then the
// pool.
JobResult Engine::run(const KernelInfo& kernel, void* job, int64_t length,
                      const RunOptions& options) {
  const std::size_t row = internal::row_index(table_, kernel);
  if (row < table_.size() && plans_ && job &&
      internal::plainly_well_formed(length, options, threads_) &&
      (options.threads == 1 || threads_ == 1) && !options.onClaim && !options.onPatch) {
    const internal::KernelPlan& plan = plans_[row];
    if (plan.aloneEntry && plan.arrays_present(job, length)) {
      return internal::alone_result(internal::run_alone(
          plan.aloneEntry, job, length, one_range(length, options), pool_->run_lock()));
    }
  }
  return run_checked(kernel, job, length, options);
}

JobResult Engine::run_checked(const KernelInfo& kernel, void* job, int64_t length,
                              const RunOptions& options) {
  if (forkedAway_) return rejected(kForkedMessage);
  if (!job) return rejected("the job record of " + std::string(kernel.name) + " is null");
  if (std::string e = check_request(length, options, threads_); !e.empty())
    return rejected(std::move(e));
  if (const ArrayInfo* array = internal::first_null_array(kernel, job, length))
    return rejected(internal::null_array_message(kernel, *array));
  if (std::string e = internal::check_windows(kernel, job, length); !e.empty())
    return rejected(std::move(e));
  if (!library_) return rejected("no kernel library is loaded");
  const KernelEntry entry = library_->entry(kernel);
  if (!entry) {
    return rejected(std::string(kernel.name) + " (" + std::string(kernel.id) +
                    ") is not built in " + library_->path);
  }
  return pool_->run(request_for(entry, kernel, job, length), options);
}

JobResult Engine::run_entry(KernelEntry entry, void* job, std::size_t jobSize, int64_t length,
                            const RunOptions& options) {
  if (forkedAway_) return rejected(kForkedMessage);
  if (!entry) return rejected("the entry is null");
  if (!job && jobSize > 0) return rejected("the job record is null");
  if (std::string e = check_request(length, options, threads_); !e.empty())
    return rejected(std::move(e));
  return pool_->run({entry, nullptr, job, jobSize, length, false, 4}, options);
}

JobResult Engine::run_entry(KernelEntry entry, const KernelInfo& kernel, void* job, int64_t length,
                            const RunOptions& options) {
  if (forkedAway_) return rejected(kForkedMessage);
  if (!entry) return rejected("the entry is null");
  if (!job) return rejected("the job record of " + std::string(kernel.name) + " is null");
  if (std::string e = check_request(length, options, threads_); !e.empty())
    return rejected(std::move(e));
  if (const ArrayInfo* array = internal::first_null_array(kernel, job, length))
    return rejected(internal::null_array_message(kernel, *array));
  if (std::string e = internal::check_windows(kernel, job, length); !e.empty())
    return rejected(std::move(e));
  return pool_->run(request_for(entry, kernel, job, length), options);
}

}  // namespace swath

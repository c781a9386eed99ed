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
  return {.entry = entry,
          .kernel = &kernel,
          .record = job,
          .recordSize = kernel.jobSize,
          .length = length,
          .hasCheckedWindows = internal::has_checked_windows(kernel)};
}

}  // namespace

int hardware_threads() {
  if (const int cpus = affinity_cpus(); cpus > 0) return std::min(cpus, kMaxEngineThreads);
  return static_cast<int>(
      std::clamp(std::thread::hardware_concurrency(), 1u, unsigned{kMaxEngineThreads}));
}

// Starts a request that passed its checks: the one place that tells a solo job from a general
// one (job.h).
inline JobResult Engine::start(internal::JobRequest request, const RunOptions& options) {
  const int workers = options.threads ? options.threads : threads_;
  if (internal::runs_solo(request, options, workers)) {
    const int64_t rangeSize = internal::range_size(request.length, options.rangeSize, 0, 1);
    return internal::solo_result(internal::run_solo(request.entry, request.record, request.length,
                                                    rangeSize, pool_->run_lock()));
  }
  // A copy made field by field: copying the whole request would keep it in memory, and make a
  // solo job store it for nothing.
  return pool_->run({.entry = request.entry,
                     .kernel = request.kernel,
                     .record = request.record,
                     .recordSize = request.recordSize,
                     .length = request.length,
                     .hasCheckedWindows = request.hasCheckedWindows},
                    options, workers);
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
    engine->plans_ = nullptr;  // so that every request takes the checks, which refuse it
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

// A request for a row of the table that its plan shows to be well formed starts at once;
// anything else takes the checks that say what is wrong.
JobResult Engine::run(const KernelInfo& kernel, void* job, int64_t length,
                      const RunOptions& options) {
  const std::size_t row = internal::row_index(table_, kernel);
  if (row < table_.size() && plans_ && job &&
      internal::plainly_well_formed(length, options, threads_)) {
    const internal::KernelPlan& plan = plans_[row];
    if (plan.checksRequests && plan.arrays_present(job, length)) {
      return start({.entry = plan.entry,
                    .kernel = &kernel,
                    .record = job,
                    .recordSize = kernel.jobSize,
                    .length = length},
                   options);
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
  return start(request_for(entry, kernel, job, length), options);
}

JobResult Engine::run_entry(KernelEntry entry, void* job, std::size_t jobSize, int64_t length,
                            const RunOptions& options) {
  if (forkedAway_) return rejected(kForkedMessage);
  if (!entry) return rejected("the entry is null");
  if (!job && jobSize > 0) return rejected("the job record is null");
  if (std::string e = check_request(length, options, threads_); !e.empty())
    return rejected(std::move(e));
  return start({.entry = entry, .record = job, .recordSize = jobSize, .length = length}, options);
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
  return start(request_for(entry, kernel, job, length), options);
}

}  // namespace swath

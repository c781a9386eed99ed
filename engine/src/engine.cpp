// Engine: binds the library, checks run requests and runs jobs on the worker pool.
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <thread>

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

}  // namespace

int hardware_threads() {
  if (const int cpus = affinity_cpus(); cpus > 0) return std::min(cpus, kMaxEngineThreads);
  return static_cast<int>(
      std::clamp(std::thread::hardware_concurrency(), 1u, unsigned{kMaxEngineThreads}));
}

Engine::Engine(const Library& library, EngineOptions options) : library_(&library) {
  if (!library.state_) throw Error("an engine cannot use a moved-from swath::Library");
  const int threads = resolve_thread_count(options.threads);
  internal::bind_image(library.state_->handle, library.path());
  pool_ = std::make_unique<Pool>(threads);
}

Engine::Engine(EngineOptions options)
    : library_(nullptr), pool_(std::make_unique<Pool>(resolve_thread_count(options.threads))) {}

Engine::~Engine() = default;

int Engine::threads() const { return pool_->threads(); }

JobResult Engine::run(std::string_view kernel, void* job, int64_t length,
                      const RunOptions& options) {
  const KernelInfo* info = find_kernel(kernel);
  if (!info) return rejected("unknown kernel '" + std::string(kernel) + "'");
  return run(*info, job, length, options);
}

JobResult Engine::run(const KernelInfo& kernel, void* job, int64_t length,
                      const RunOptions& options) {
  if (!job) return rejected("the job record of " + std::string(kernel.name) + " is null");
  if (std::string e = check_request(length, options, threads()); !e.empty())
    return rejected(std::move(e));
  if (const ArrayInfo* array = internal::first_null_array(kernel, job, length))
    return rejected(internal::null_array_message(kernel, *array));
  if (!library_) return rejected("no kernel library is loaded");
  const KernelEntry* slot = library_->state_->table_slot(kernel);
  const KernelEntry entry = slot ? *slot : library_->entry(kernel);
  if (!entry) {
    return rejected(std::string(kernel.name) + " (" + std::string(kernel.id) +
                    ") is not built in " + library_->path());
  }
  return pool_->run(entry, &kernel, job, kernel.jobSize, length, options);
}

JobResult Engine::run_entry(KernelEntry entry, void* job, std::size_t jobSize, int64_t length,
                            const RunOptions& options) {
  if (!entry) return rejected("the entry is null");
  if (!job && jobSize > 0) return rejected("the job record is null");
  if (std::string e = check_request(length, options, threads()); !e.empty())
    return rejected(std::move(e));
  return pool_->run(entry, nullptr, job, jobSize, length, options);
}

JobResult Engine::run_entry(KernelEntry entry, const KernelInfo& kernel, void* job, int64_t length,
                            const RunOptions& options) {
  if (!entry) return rejected("the entry is null");
  if (!job) return rejected("the job record of " + std::string(kernel.name) + " is null");
  if (std::string e = check_request(length, options, threads()); !e.empty())
    return rejected(std::move(e));
  if (const ArrayInfo* array = internal::first_null_array(kernel, job, length))
    return rejected(internal::null_array_message(kernel, *array));
  return pool_->run(entry, &kernel, job, kernel.jobSize, length, options);
}

// Runs a checked request. A job started from inside an entry call (from a hook) runs on the
// calling thread, one worker after another; it must not wait for the pool, which is busy with
// the job that started it.
JobResult Engine::Pool::run(KernelEntry entry, const KernelInfo* kernel, void* job,
                            std::size_t jobSize, int64_t length, const RunOptions& options) {
  JobResult result;
  internal::JobState state;
  state.entry = entry;
  state.kernel = kernel;
  state.options = &options;
  state.length = length;
  state.result = &result;
  state.scheduled = !options.schedule.empty();

  const bool nested = internal::inside_entry_call();
  const int wanted = nested ? 1 : options.threads ? options.threads : threads();
  state.rangeSize = options.rangeSize;
  if (state.rangeSize == 0) {
    if (wanted == 1) {
      state.rangeSize = std::max<int64_t>(length, 1);
    } else {
      const std::size_t bytes =
          kernel ? std::max(elem_type_size(kernel->input), elem_type_size(kernel->output)) : 4;
      state.rangeSize = internal::chosen_range_size(length, bytes, wanted);
    }
  }
  if (state.scheduled) {
    state.workers = static_cast<int32_t>(options.schedule.size());
  } else if (wanted > 1) {
    // No more workers than there are ranges: the rest would only wake up to find nothing.
    const int64_t ranges = (length + state.rangeSize - 1) / state.rangeSize;
    state.workers = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(wanted, ranges)));
  }
  state.prepare(job, jobSize);

  if (nested) {
    for (int32_t w = 0; w < state.workers; ++w) internal::run_entry_call(state, w);
  } else {
    std::lock_guard lock(runLock_);
    if (state.workers == 1) {
      internal::run_entry_call(state, 0);
    } else {
      execute(state);
    }
  }
  if (state.aborted.load(std::memory_order_acquire)) result.status = JobResult::Status::aborted;
  return result;
}

}  // namespace swath

// Engine: binds the library, checks run requests and runs jobs on the worker pool.
#include <algorithm>
#include <thread>

#include "binding.h"
#include "job_checks.h"
#include "library_state.h"
#include "worker_pool.h"

namespace swath {
namespace {

int resolve_thread_count(int requested) {
  if (requested < 1) {
    throw Error("an engine needs at least one thread, not " + std::to_string(requested));
  }
  return requested;
}

JobResult rejected(std::string message) {
  JobResult result;
  result.status = JobResult::Status::rejected;
  result.message = std::move(message);
  return result;
}

}  // namespace

int hardware_threads() {
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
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
  if (std::string e = internal::check_length_and_options(length, options, threads()); !e.empty())
    return rejected(std::move(e));
  if (std::string e = internal::check_arrays(kernel, job, length); !e.empty())
    return rejected(std::move(e));
  if (!library_) return rejected("no kernel library is loaded");
  const KernelEntry entry = library_->entry(kernel);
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
  if (std::string e = internal::check_length_and_options(length, options, threads()); !e.empty())
    return rejected(std::move(e));
  return pool_->run(entry, nullptr, job, jobSize, length, options);
}

JobResult Engine::run_entry(KernelEntry entry, const KernelInfo& kernel, void* job, int64_t length,
                            const RunOptions& options) {
  if (!entry) return rejected("the entry is null");
  if (!job) return rejected("the job record of " + std::string(kernel.name) + " is null");
  if (std::string e = internal::check_length_and_options(length, options, threads()); !e.empty())
    return rejected(std::move(e));
  if (std::string e = internal::check_arrays(kernel, job, length); !e.empty())
    return rejected(std::move(e));
  return pool_->run(entry, &kernel, job, kernel.jobSize, length, options);
}

// Runs a checked request. A job started from inside an entry call (from a hook) runs on the
// calling thread, one worker after another; it must not wait for the pool, which is busy with
// the job that started it.
JobResult Engine::Pool::run(KernelEntry entry, const KernelInfo* kernel, void* job,
                            std::size_t jobSize, int64_t length, const RunOptions& options) {
  internal::JobState state;
  state.entry = entry;
  state.kernel = kernel;
  state.options = &options;
  state.length = length;
  state.rangeSize = options.rangeSize;
  state.scheduled = !options.schedule.empty();

  const bool nested = internal::inside_entry_call();
  if (state.scheduled) {
    state.workers = static_cast<int32_t>(options.schedule.size());
  } else if (nested) {
    state.workers = 1;
  } else {
    // No more workers than there are ranges: the rest would only wake up to find nothing.
    const int64_t ranges = (length + state.rangeSize - 1) / state.rangeSize;
    const int64_t wanted = options.threads ? options.threads : threads();
    state.workers = static_cast<int32_t>(std::max<int64_t>(1, std::min(wanted, ranges)));
  }
  state.prepare(job, jobSize);

  if (nested) {
    for (int32_t w = 0; w < state.workers; ++w) internal::run_entry_call(state, w);
  } else {
    std::lock_guard lock(runMutex);
    execute(state);
  }

  JobResult result;
  if (state.aborted.load(std::memory_order_acquire)) {
    result.status = JobResult::Status::aborted;
    result.exceptionType = std::move(state.exceptionType);
    result.message = std::move(state.message);
  }
  return result;
}

}  // namespace swath

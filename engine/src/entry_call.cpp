// Entry calls, the frame chain and the abort path.
//
// Each entry call runs under its own jump target. An abort records the failure, puts the
// thread's frame-chain head back to its value from before the call and jumps to that
// target. The frames skipped are the library's and the engine's own host functions, none of
// which own anything. Jobs started from a hook nest: each level keeps its own target.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "job.h"
#include "run_lock.h"

namespace swath {
namespace {

// Initial-exec: the thread-locals are reached without a call into the dynamic linker on every
// job. Programs link the engine; one that dlopen()s it still fits these few bytes in the static
// TLS space glibc keeps for that.
#define SWATH_FAST_TLS __attribute__((tls_model("initial-exec")))

SWATH_FAST_TLS thread_local AbortFrame* t_frameHead = nullptr;

// The jump back to an entry call. The compiler's own setjmp is a few stores in place, where
// sigsetjmp is a call into the C library (about 20 instructions of every job); neither saves the
// signal mask. The sanitizers follow only the C library's jumps (to keep their view of the stack
// right), so their builds use those.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
using JumpTarget = sigjmp_buf;
#define SWATH_SET_TARGET(target) sigsetjmp(target, 0)
#define SWATH_JUMP_TO(target) siglongjmp(target, 1)
#else
using JumpTarget = void* [5];
#define SWATH_SET_TARGET(target) __builtin_setjmp(target)
#define SWATH_JUMP_TO(target) __builtin_longjmp(target, 1)
#endif

struct EntryCall {
  JumpTarget target;
  internal::JobState* job;
  int32_t worker;
  AbortFrame* headBefore;
  EntryCall* outer;
};

SWATH_FAST_TLS thread_local EntryCall* t_entryCall = nullptr;

// Where a solo job records its failure. The job's result is built only once its entry call has
// returned, since work done just before a kernel runs delays it more than the same work done
// after it; a solo job has no hooks to run another job inside it, so one slot per thread is
// enough.
JobResult& solo_failure() {
  static thread_local JobResult failure;
  return failure;
}

}  // namespace

AbortFrame** frame_chain_slot() { return &t_frameHead; }

namespace internal {

void JobState::prepare(const JobRequest& request, const RunOptions& runOptions, int32_t workerCount,
                       JobStorage& storage) {
  workers = workerCount;
  scheduled = !runOptions.schedule.empty();
  claimHook = static_cast<bool>(runOptions.onClaim);
  patchHook = static_cast<bool>(runOptions.onPatch);
  hasCheckedWindows = request.hasCheckedWindows;
  handOutOnly = workers == 1 && !scheduled && !claimHook && !patchHook && !hasCheckedWindows;
  options = &runOptions;
  kernel = request.kernel;
  callerRecord = request.record;
  cursors = nullptr;
  sharedNext = &storage.next;
  if (scheduled) {
    storage.cursors.assign(static_cast<std::size_t>(workers), 0);
    cursors = storage.cursors.data();
  }
  base = nullptr;
  stride = 0;
  firstRecord = request.record;
  if (request.recordSize == 0) return;
  stride = (request.recordSize + 63) / 64 * 64;
  const std::size_t total = stride * static_cast<std::size_t>(workers);
  if (total <= sizeof storage.inlineCopies) {
    base = storage.inlineCopies;
  } else {
    storage.copies.reset(static_cast<std::byte*>(::operator new[](total, std::align_val_t{64})));
    base = storage.copies.get();
  }
  for (int32_t w = 0; w < workers; ++w)
    std::memcpy(base + stride * w, request.record, request.recordSize);
  firstRecord = base;
}

bool JobState::record_abort(const char* type, const char* text) {
  if (aborted.exchange(true, std::memory_order_acq_rel)) return false;
  JobResult& failure = result ? *result : solo_failure();
  failure.exceptionType = type ? type : "";
  failure.message = text ? text : "";
  return true;
}

void run_entry_call(JobState& job, int32_t worker) {
  EntryCall call;
  call.job = &job;
  call.worker = worker;
  call.headBefore = t_frameHead;
  call.outer = t_entryCall;
  t_entryCall = &call;
  // Nothing in `call` changes after the target is set, so it is intact after a jump back.
  if (SWATH_SET_TARGET(call.target) == 0) {
    job.entry(job.record_for(worker), 0, &job, &job, worker);
  }
  t_entryCall = call.outer;
}

// Leaves the refusal of a job nested too deep where a solo job's failure goes.
[[gnu::noinline, gnu::cold]] bool refuse_nested_solo() {
  JobResult& refusal = solo_failure();
  refusal.status = JobResult::Status::rejected;
  refusal.message = nesting_message();
  return false;
}

bool run_solo(KernelEntry entry, void* record, int64_t length, int64_t rangeSize,
              RunLock& lock) noexcept {
  JobState job(entry, length, rangeSize, record, nullptr);
  EntryCall call;
  call.job = &job;
  call.worker = 0;
  call.headBefore = t_frameHead;
  call.outer = t_entryCall;
  if (call.outer && nesting_too_deep()) [[unlikely]]
    return refuse_nested_solo();
  // How the lock was taken, in memory: the sanitizer builds' sigsetjmp may not keep a register's
  // value for after it. A job started from inside an entry call already runs under it.
  enum class Taken : uint8_t { byOuterJob, fast, slow };
  volatile Taken taken = call.outer ? Taken::byOuterJob : lock.lock() ? Taken::fast : Taken::slow;
  t_entryCall = &call;
  // As in run_entry_call; written out here so that the job needs no further frame. What the call
  // needs is read back from memory: a value kept across the target would be stored once more
  // just for that.
  if (SWATH_SET_TARGET(call.target) == 0) {
    job.entry(job.firstRecord, 0, call.job, call.job, 0);
  }
  t_entryCall = call.outer;
  if (taken != Taken::byOuterJob) lock.unlock(taken == Taken::fast);
  return !job.aborted.load(std::memory_order_acquire);
}

// The failure's slot says rejected for a refusal; anything else there is an abort.
[[gnu::noinline, gnu::cold]] JobResult aborted_solo_result() {
  JobResult result = std::exchange(solo_failure(), {});
  if (result.status == JobResult::Status::completed) result.status = JobResult::Status::aborted;
  return result;
}

JobResult solo_result(bool completed) {
  if (!completed) [[unlikely]]
    return aborted_solo_result();
  return {};
}

bool inside_entry_call() { return t_entryCall != nullptr; }

std::string nesting_message() {
  return "jobs nest at most " + std::to_string(kMaxJobNesting) +
         " deep on a thread, and this one was started inside " + std::to_string(kMaxJobNesting) +
         " running jobs";
}

bool nesting_too_deep() {
  int depth = 0;
  for (const EntryCall* call = t_entryCall; call; call = call->outer) {
    if (++depth >= kMaxJobNesting) return true;
  }
  return false;
}

int32_t current_worker() { return t_entryCall ? t_entryCall->worker : -1; }

void abort_entry_call(const char* type, const char* message) {
  EntryCall* call = t_entryCall;
  if (!call) {
    std::fprintf(stderr, "swath: abort outside a job: %s: %s\n", type ? type : "",
                 message ? message : "");
    std::abort();
  }
  call->job->record_abort(type, message);
  leave_entry_call();
}

void leave_entry_call() {
  EntryCall* call = t_entryCall;
  if (!call) {
    std::fprintf(stderr, "swath: abort outside a job\n");
    std::abort();
  }
  call->job->aborted.store(true, std::memory_order_release);
  t_frameHead = call->headBefore;
  SWATH_JUMP_TO(call->target);
}

void host_abort(const char* exceptionType, const char* message) {
  abort_entry_call(exceptionType, message);
}

}  // namespace internal
}  // namespace swath

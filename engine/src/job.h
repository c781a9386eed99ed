// The shared state of one running job and the entry calls that work on it.
//
// A job is one of two kinds. A solo job asks for one worker, and has the default hand-out, no
// hooks and no checked windows: it runs on the calling thread, on the caller's own record (the
// library only reads it), from one frame (run_solo). Every other job is a general job: the pool
// splits it among workers (worker_pool.h), each with its own copy of the record, whose checked
// windows are narrowed to each range.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "swath/engine.h"

namespace swath::internal {

// A run request that passed its checks.
struct JobRequest {
  KernelEntry entry;
  const KernelInfo* kernel = nullptr;  // nullptr: a bare entry, whose record has no known arrays
  void* record;
  std::size_t recordSize;
  int64_t length;
  bool hasCheckedWindows = false;
};

// True when a request that passed its checks runs as a solo job, given the `workers` it asks
// for (its own thread count, else the engine's).
inline bool runs_solo(const JobRequest& request, const RunOptions& options, int workers) {
  return workers == 1 && options.schedule.empty() && !options.onClaim && !options.onPatch &&
         !request.hasCheckedWindows;
}

// What a general job owns besides its JobState: the record copies, inline while they fit (so
// that small jobs allocate nothing), and the schedule cursors.
struct JobStorage {
  struct FreeAligned {
    void operator()(std::byte* p) const { ::operator delete[](p, std::align_val_t{64}); }
  };
  // The hand-out counter of a job of several workers, which every claim changes: on a line of
  // its own, so that the state the claims only read is not passed from worker to worker.
  alignas(64) std::atomic<int64_t> next{0};
  alignas(64) std::byte inlineCopies[128];
  std::unique_ptr<std::byte[], FreeAligned> copies;
  std::vector<std::size_t> cursors;
};

// One job, shared by all its workers. Its address is both the `ranges` and the `patchData`
// argument of every entry call of the job. Everything a claim, a patch or worker 0's entry call
// reads is in its first 64 bytes. A general job puts its state on a cache line of its own
// (kJobStateAlignment); a solo job does not, because realigning the stack costs such a job more
// than the line it might save.
inline constexpr std::size_t kJobStateAlignment = 64;
struct JobState {
  // Sets up the first line, for a solo job; `prepare` sets up the rest of a general job.
  JobState(KernelEntry entry, int64_t length, int64_t rangeSize, void* record, JobResult* result)
      : length(length), rangeSize(rangeSize), entry(entry), firstRecord(record), result(result) {}

  // Default hand-out of one worker: the next index not yet handed out (several workers share
  // `sharedNext` instead).
  std::atomic<int64_t> next{0};
  int64_t length;
  int64_t rangeSize;
  KernelEntry entry;
  // Default hand-out of several workers; set by `prepare` (a claim of one worker never reads it).
  std::atomic<int64_t>* sharedNext;
  void* firstRecord;  // worker 0's record
  int32_t workers = 1;
  bool scheduled = false;  // options->schedule hands out the ranges
  bool claimHook = false, patchHook = false;
  bool hasCheckedWindows = false;
  // One worker, the default hand-out, no hooks and no checked windows: every solo job, and a
  // general job that got one worker. Then a claim reads only this and the hand-out, a patch only
  // this.
  bool handOutOnly = true;
  // Set by the first abort; from then on no range is handed out to anyone.
  std::atomic<bool> aborted{false};

  // Where the first abort (the one that set `aborted`) writes its type and message; nullptr: in
  // the thread's own slot, for a solo job (see run_solo).
  JobResult* result;
  const RunOptions* options;
  const KernelInfo* kernel;  // its checked windows are narrowed; nullptr: none
  std::size_t* cursors;      // scheduled hand-out: position in each worker's list
  std::byte* base;           // worker w's record copy is at base + stride * w
  std::size_t stride;
  const void* callerRecord;  // the record as the caller gave it; only read

  // Makes this a general job of `workers` workers: gives each its copy of the request's record,
  // and sets up the hand-out and the rest of the state, with `storage` holding what does not
  // fit in it. An empty record is handed out as is.
  void prepare(const JobRequest& request, const RunOptions& options, int32_t workers,
               JobStorage& storage);
  void* record_for(int32_t worker) const {
    if (worker == 0) return firstRecord;
    return stride ? base + stride * static_cast<std::size_t>(worker) : firstRecord;
  }
  // Records the failure if it is the job's first; true when it was.
  bool record_abort(const char* type, const char* text);
};
static_assert(offsetof(JobState, aborted) < kJobStateAlignment, "a claim reads one line of state");

class RunLock;
// Runs a solo job on the calling thread, under `lock` unless it is started from inside an entry
// call. Its state, its entry call and the jump back all live in this one frame. True when the
// job completed; the caller makes the result with solo_result, after the job. A job nested too
// deep (see nesting_too_deep) does not run, and its result is rejected.
[[nodiscard]] bool run_solo(KernelEntry entry, void* record, int64_t length, int64_t rangeSize,
                            RunLock& lock) noexcept;
// The result of a solo job, from what run_solo returned.
JobResult solo_result(bool completed);
// Runs worker `worker`'s entry call on the calling thread; an abort inside it ends only that
// call (after which the job hands out no more ranges).
void run_entry_call(JobState& job, int32_t worker);
// True while the calling thread is inside an entry call (a job hook is running).
bool inside_entry_call();
// True when the calling thread is inside kMaxJobNesting entry calls, so that no further job
// may start on it.
bool nesting_too_deep();
// The rejection's message for such a job.
std::string nesting_message();
// The worker index of the calling thread's innermost entry call; -1 outside one.
int32_t current_worker();

// Ends the current entry call of the calling thread: the job is marked aborted (keeping the
// first failure), the frame chain is put back as it was when the call began, and control
// returns to run_entry_call. Outside an entry call it reports and terminates the process.
[[noreturn]] void abort_entry_call(const char* type, const char* message);
// The same, for a failure already recorded with JobState::record_abort.
[[noreturn]] void leave_entry_call();

// The host functions the library binds by name.
void host_abort(const char* exceptionType, const char* message);
uint8_t host_claim_range(void* ranges, int32_t jobIndex, int32_t* begin, int32_t* end);
void host_patch_range_windows(void* patchData, void* job, int32_t begin, int32_t count);
void host_check_read(const SafetyHandle* handle);
// "host.math.half_to_float" and "host.math.float_to_half": the conversion routines themselves,
// the CPU's own (F16C, FCVT) where it has them, chosen when first asked for.
HalfToFloatFn host_half_to_float_routine();
FloatToHalfFn host_float_to_half_routine();
void host_check_write(const SafetyHandle* handle);

}  // namespace swath::internal

// The shared state of one running job and the entry calls that work on it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "swath/engine.h"

namespace swath::internal {

// One job, shared by all its workers. Its address is both the `ranges` and the `patchData`
// argument of every entry call of the job.
struct JobState {
  KernelEntry entry = nullptr;
  const KernelInfo* kernel = nullptr;  // its checked windows are narrowed; nullptr: none
  const RunOptions* options = nullptr;
  int64_t length = 0;
  int64_t rangeSize = 1;
  int32_t workers = 1;
  bool scheduled = false;  // options->schedule hands out the ranges

  // Default hand-out: the next index not yet handed out.
  alignas(64) std::atomic<int64_t> next{0};
  // Set by the first abort; from then on no range is handed out to anyone.
  alignas(64) std::atomic<bool> aborted{false};
  std::vector<std::size_t> cursors;  // scheduled hand-out: position in each worker's list

  // Written only by the first abort (the one that set `aborted`), read after the job ends.
  std::string exceptionType, message;

  // Each worker's own copy of the job record, one cache line apart or more.
  struct FreeAligned {
    void operator()(std::byte* p) const { ::operator delete[](p, std::align_val_t{64}); }
  };
  std::unique_ptr<std::byte[], FreeAligned> copies;
  // A one-worker job keeps its copy here, so that small jobs allocate nothing.
  alignas(64) std::byte inlineCopy[128];
  std::byte* base = nullptr;
  std::size_t stride = 0;
  void* sharedRecord = nullptr;        // handed out as is when the record is empty
  const void* callerRecord = nullptr;  // the record as the caller gave it; only read

  // Makes `workers` copies of `record` (size bytes) and sets up the hand-out.
  void prepare(const void* record, std::size_t size);
  void* record_for(int32_t worker) const {
    return stride ? base + stride * static_cast<std::size_t>(worker) : sharedRecord;
  }
  // Records the failure if it is the job's first; true when it was.
  bool record_abort(const char* type, const char* text);
};

// Runs worker `worker`'s entry call on the calling thread; an abort inside it ends only that
// call (after which the job hands out no more ranges).
void run_entry_call(JobState& job, int32_t worker);
// True while the calling thread is inside an entry call (a job hook is running).
bool inside_entry_call();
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
void host_check_write(const SafetyHandle* handle);

}  // namespace swath::internal

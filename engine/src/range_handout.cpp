// "host.jobs.claim_range" and "host.jobs.patch_range_windows".
#include <algorithm>
#include <exception>

#include "job.h"

namespace swath::internal {
namespace {

// Runs a test hook. An exception cannot cross the library's frames, so it ends the entry call
// through the abort path instead. The failure is recorded inside the handler, and the jump
// happens only after the handler has finished with the exception object.
template <typename Hook>
void call_hook(JobState& job, Hook&& hook) {
  bool failed = false;
  try {
    hook();
  } catch (const std::exception& e) {
    job.record_abort("HookError", e.what());
    failed = true;
  } catch (...) {
    job.record_abort("HookError", "a job hook threw an exception");
    failed = true;
  }
  if (failed) leave_entry_call();
}

// The hooks and the schedule are kept out of line, so that a claim or patch of a hand-out-only
// job is a leaf
// that needs no stack frame.
[[gnu::noinline, gnu::cold]] void run_claim_hook(JobState& job, int32_t jobIndex) {
  call_hook(job, [&] { job.options->onClaim(jobIndex); });
}

[[gnu::noinline, gnu::cold]] void run_patch_hook(JobState& job, int32_t begin, int32_t count) {
  call_hook(job, [&] { job.options->onPatch(current_worker(), begin, count); });
}

[[gnu::noinline]] uint8_t claim_scheduled(JobState& job, int32_t jobIndex, int32_t* begin,
                                          int32_t* end) {
  const std::vector<ElementRange>& list = job.options->schedule[static_cast<std::size_t>(jobIndex)];
  std::size_t& cursor = job.cursors[jobIndex];
  if (cursor >= list.size()) return 0;
  *begin = list[cursor].begin;
  *end = list[cursor].end;
  ++cursor;
  return 1;
}

// Hands out [first, after) cut to the job's length, where `first` is the counter's value
// before this claim advanced it to `after`. Every failed claim also advances the counter, at
// most once per entry call, so it stays far from overflowing 64 bits.
uint8_t hand_out(int64_t first, int64_t after, int64_t length, int32_t* begin, int32_t* end) {
  if (first >= length) return 0;
  *begin = static_cast<int32_t>(first);
  *end = static_cast<int32_t>(std::min(after, length));
  return 1;
}

// A claim of any job but a hand-out-only one (job.h); out of line, so that the quick claim needs
// no stack frame.
[[gnu::noinline]] uint8_t claim_otherwise(JobState& job, int32_t jobIndex, int32_t* begin,
                                          int32_t* end) {
  if (job.claimHook) [[unlikely]]
    run_claim_hook(job, jobIndex);
  if (job.aborted.load(std::memory_order_acquire)) return 0;
  if (jobIndex < 0 || jobIndex >= job.workers) return 0;
  if (job.scheduled) return claim_scheduled(job, jobIndex, begin, end);
  int64_t first;
  if (job.workers == 1) {
    // Only this thread claims: no read-modify-write needed.
    first = job.next.load(std::memory_order_relaxed);
    job.next.store(first + job.rangeSize, std::memory_order_relaxed);
  } else {
    first = job.sharedNext->fetch_add(job.rangeSize, std::memory_order_relaxed);
  }
  return hand_out(first, first + job.rangeSize, job.length, begin, end);
}

}  // namespace

uint8_t host_claim_range(void* ranges, int32_t jobIndex, int32_t* begin, int32_t* end) {
  JobState& job = *static_cast<JobState*>(ranges);
  if (!job.handOutOnly) [[unlikely]]
    return claim_otherwise(job, jobIndex, begin, end);
  // The job's only entry call ends as soon as it aborts, so no claim follows an abort.
  if (jobIndex != 0) return 0;
  const int64_t first = job.next.load(std::memory_order_relaxed);
  const int64_t after = first + job.rangeSize;
  job.next.store(after, std::memory_order_relaxed);
  return hand_out(first, after, job.length, begin, end);
}

void host_patch_range_windows(void* patchData, void* record, int32_t begin, int32_t count) {
  JobState& job = *static_cast<JobState*>(patchData);
  if (job.handOutOnly) return;
  if (job.patchHook) [[unlikely]]
    run_patch_hook(job, begin, count);
  if (!job.hasCheckedWindows || count <= 0 || !record) return;
  // `record` is the calling worker's own copy, so narrowing it races with no one. The window is
  // the range within the window the caller gave: a buffer shorter than the job, or a caller's
  // narrower window, stays out of reach and the kernel reports the index.
  const auto last = static_cast<int32_t>(static_cast<int64_t>(begin) + count - 1);
  for (const ArrayInfo& array : job.kernel->arrays) {
    if (!array.checked) continue;
    auto* buffer = reinterpret_cast<CheckedBuffer*>(static_cast<std::byte*>(record) + array.offset);
    const auto* given = reinterpret_cast<const CheckedBuffer*>(
        static_cast<const std::byte*>(job.callerRecord) + array.offset);
    buffer->minIndex = std::max(given->minIndex, begin);
    buffer->maxIndex = std::min(given->maxIndex, last);
  }
}

}  // namespace swath::internal

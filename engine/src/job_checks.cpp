// Checks that a run request is well formed before anything runs.
#include "job_checks.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace swath::internal {
namespace {

// Appended piece by piece: GCC 12 misreports "literal" + std::string&& under -O3 (-Wrestrict).
std::string show(ElementRange r) {
  // Written half-open: a range from 0 to 4 reads [0, 4), and index 4 is the first one left out.
  std::string text = "[";
  text += std::to_string(r.begin);
  text += ", ";
  text += std::to_string(r.end);
  text += ")";
  return text;
}

// Gathers the non-empty ranges of all workers into one list, so an overlap is found whether the
// two ranges belong to one worker or to two. Indices that no range covers are not reported.
std::string check_schedule(int64_t length, const RunOptions& options, int threads) {
  const auto& schedule = options.schedule;
  // Fewer lists than threads is accepted; only surplus lists are refused.
  if (schedule.size() > static_cast<std::size_t>(threads)) {
    return "the schedule has " + std::to_string(schedule.size()) +
           " workers but the job may use only " + std::to_string(threads) + " threads";
  }
  // Empty and reversed ranges hand out nothing, so only the non-empty ones must fit and must
  // not overlap.
  std::vector<ElementRange> used;
  for (std::size_t w = 0; w < schedule.size(); ++w) {
    for (ElementRange r : schedule[w]) {
      if (r.begin >= r.end) continue;
      // Since begin is below end here, these two tests bound both ends. With a length of 10, [8,
      // 10) passes and [8, 11) does not.
      if (r.begin < 0 || r.end > length) {
        return "schedule range " + show(r) + " of worker " + std::to_string(w) +
               " is outside [0, " + std::to_string(length) + ")";
      }
      used.push_back(r);
    }
  }
  std::sort(used.begin(), used.end(),
            [](ElementRange a, ElementRange b) { return a.begin < b.begin; });
  // After the sort, comparing neighbours is enough: if each range ends at or before the next one's
  // start, no two ranges further apart can meet. [0, 4) and [4, 8) pass; [0, 5) and [4, 8) do not.
  for (std::size_t i = 1; i < used.size(); ++i) {
    if (used[i].begin < used[i - 1].end)
      return "schedule ranges " + show(used[i - 1]) + " and " + show(used[i]) + " overlap";
  }
  return {};
}

}  // namespace

// A rule added here must also go into plainly_well_formed, which may accept only requests that
// this function passes.
std::string check_length_and_options(int64_t length, const RunOptions& options, int engineThreads) {
  // Claims write begin and end as int32_t, and the last end equals the length, so the length
  // itself has to fit.
  constexpr int64_t kMaxLength = std::numeric_limits<int32_t>::max();
  if (length < 0) return "length " + std::to_string(length) + " is negative";
  if (length > kMaxLength) {
    return "length " + std::to_string(length) + " exceeds the largest job length " +
           std::to_string(kMaxLength);
  }
  if (options.threads < 0) return "threads " + std::to_string(options.threads) + " is negative";
  if (options.threads > engineThreads) {
    return "threads " + std::to_string(options.threads) + " exceeds the engine's " +
           std::to_string(engineThreads);
  }
  if (options.rangeSize < 0)
    return "rangeSize " + std::to_string(options.rangeSize) + " is negative";
  // Left for last, so that the schedule is compared with a length already known to be in range. A
  // thread count of 0 means the engine's own count.
  if (!options.schedule.empty())
    return check_schedule(length, options, options.threads ? options.threads : engineThreads);
  return {};
}

std::string null_array_message(const KernelInfo& kernel, const ArrayInfo& array) {
  return std::string(array.checked ? "checked buffer '" : "array '") + std::string(array.name) +
         "' of " + std::string(kernel.name) + " is null";
}

// Each window is compared with its buffer's own length, not the job's, so a buffer shorter than
// the job passes here.
std::string check_windows(const KernelInfo& kernel, const void* job, int64_t length) {
  if (length == 0) return {};
  for (const ArrayInfo& array : kernel.arrays) {
    if (!array.checked) continue;
    CheckedBuffer buffer;
    std::memcpy(&buffer, static_cast<const std::byte*>(job) + array.offset, sizeof buffer);
    // In 64 bits, so that a length of 0 has no last index to wrap around.
    const int64_t last = int64_t{buffer.length} - 1;
    // With 10 elements last is 9, so [2, 9] passes and [2, 10] fails. With none last is -1, so the
    // empty window [0, -1] passes.
    if (buffer.length >= 0 && buffer.minIndex >= 0 && buffer.maxIndex <= last) continue;
    std::string text = "checked buffer '";
    text += array.name;
    text += "' of ";
    text += kernel.name;
    // A negative length is reported by itself, since no window could be inside such a buffer.
    if (buffer.length < 0) {
      text += ": its length ";
      text += std::to_string(buffer.length);
      text += " is negative";
      return text;
    }
    text += ": the window [";
    text += std::to_string(buffer.minIndex);
    text += ", ";
    text += std::to_string(buffer.maxIndex);
    text += "] is not inside its ";
    text += std::to_string(buffer.length);
    text += " elements";
    return text;
  }
  return {};
}

}  // namespace swath::internal

// The range size of a job's default hand-out.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace swath::internal {

// Elements per range for a job of `length` elements of `elementBytes` bytes (its widest array)
// on at most `workers` workers. Ranges hold at least kMinRangeBytes, so that claiming one
// stays around 1% of processing it; while there are enough elements, every worker gets the same
// number of ranges, up to kMaxRangesPerWorker, so that workers starting late or running slower
// still share the job evenly. One worker gets one range. The result is at least 1.
int64_t chosen_range_size(int64_t length, std::size_t elementBytes, int workers);

inline constexpr int64_t kMinRangeBytes = int64_t{64} << 10;
inline constexpr int64_t kMaxRangesPerWorker = 16;

// The range size of a job on `workers` workers: the caller's (`requested`, when not 0); else the
// whole job as one range on one worker, and chosen_range_size on several.
inline int64_t range_size(int64_t length, int32_t requested, std::size_t elementBytes,
                          int workers) {
  if (requested) return requested;
  if (workers <= 1) return std::max<int64_t>(length, 1);
  return chosen_range_size(length, elementBytes, workers);
}

}  // namespace swath::internal

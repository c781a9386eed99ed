// The range size the engine picks when a job leaves it to the engine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace swath::internal {

// Elements per range for a job of `length` elements of `elementBytes` bytes (its widest array)
// on at most `workers` workers. Ranges hold at least kMinRangeBytes, so that claiming one stays
// around 1% of processing it; while there are enough elements, every worker gets the same number
// of ranges, up to kMaxRangesPerWorker, so that workers starting late or running slower still
// share the job evenly. One worker gets one range. The result is at least 1.
int64_t chosen_range_size(int64_t length, std::size_t elementBytes, int workers);

inline constexpr int64_t kMinRangeBytes = int64_t{64} << 10;
inline constexpr int64_t kMaxRangesPerWorker = 16;

}  // namespace swath::internal

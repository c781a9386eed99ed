// The engine's range size: see range_size.h.
#include "range_size.h"

#include <algorithm>

namespace swath::internal {
namespace {

// Range sizes are rounded up to whole blocks of the widest vector loop, so that only the last
// range of a job has a tail.
constexpr int64_t kGranule = 64;

}  // namespace

int64_t chosen_range_size(int64_t length, std::size_t elementBytes, int workers) {
  const int64_t bytes = length * static_cast<int64_t>(std::max<std::size_t>(elementBytes, 1));
  int64_t ranges = std::max<int64_t>(1, bytes / kMinRangeBytes);
  if (workers <= 1) ranges = 1;
  if (ranges >= workers) ranges = workers * std::min(kMaxRangesPerWorker, ranges / workers);
  if (ranges <= 1) return std::max<int64_t>(length, 1);
  const int64_t size = (length + ranges - 1) / ranges;
  return (size + kGranule - 1) / kGranule * kGranule;
}

}  // namespace swath::internal

// Pieces of fake kernel entries: the host functions as the library calls them, and its range
// loop (claim, patch, visit, until the host has nothing left).
#pragma once

#include <cstdint>
#include <cstdlib>

#include "swath/engine.h"

namespace swath::test {

template <typename Fn>
Fn host(const char* name) {
  return reinterpret_cast<Fn>(host_function(name));
}

inline uint8_t claim(void* ranges, int32_t jobIndex, int32_t* begin, int32_t* end) {
  static const auto fn = host<ClaimRangeFn>(SWATH_HOST_CLAIM_RANGE);
  return fn(ranges, jobIndex, begin, end);
}

inline void patch(void* patchData, void* job, int32_t begin, int32_t count) {
  static const auto fn = host<PatchRangeWindowsFn>(SWATH_HOST_PATCH_RANGE_WINDOWS);
  fn(patchData, job, begin, count);
}

template <typename Visit>
void range_loop(void* job, void* patchData, void* ranges, int32_t jobIndex, Visit visit) {
  int32_t begin = 0, end = 0;
  while (claim(ranges, jobIndex, &begin, &end) & 0xff) {
    patch(patchData, job, begin, end - begin);
    visit(begin, end);
  }
}

}  // namespace swath::test

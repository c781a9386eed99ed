// The engine's resolver: host functions by the names the library asks for.
#include <cstring>

#include "job.h"

namespace swath {
namespace {

float host_half_to_float(uint32_t half) { return half_to_float(static_cast<uint16_t>(half)); }
uint16_t host_float_to_half(float value) { return float_to_half(value); }

struct NamedHostFunction {
  const char* name;
  HostFunction address;
};

// The explicit type checks each function against the shape the library calls it by.
template <typename Fn>
HostFunction address_of(Fn fn) {
  return reinterpret_cast<HostFunction>(fn);
}

const NamedHostFunction kHostFunctions[] = {
    {SWATH_HOST_ABORT, address_of<HostAbortFn>(internal::host_abort)},
    {SWATH_HOST_CLAIM_RANGE, address_of<ClaimRangeFn>(internal::host_claim_range)},
    {SWATH_HOST_PATCH_RANGE_WINDOWS,
     address_of<PatchRangeWindowsFn>(internal::host_patch_range_windows)},
    {SWATH_HOST_HALF_TO_FLOAT, address_of<HalfToFloatFn>(host_half_to_float)},
    {SWATH_HOST_FLOAT_TO_HALF, address_of<FloatToHalfFn>(host_float_to_half)},
    {SWATH_HOST_CHECK_READ, address_of<SafetyCheckFn>(internal::host_check_read)},
    {SWATH_HOST_CHECK_WRITE, address_of<SafetyCheckFn>(internal::host_check_write)},
};

}  // namespace

HostFunction host_function(const char* name) {
  if (!name) return nullptr;
  for (const NamedHostFunction& f : kHostFunctions) {
    if (std::strcmp(f.name, name) == 0) return f.address;
  }
  return nullptr;
}

}  // namespace swath

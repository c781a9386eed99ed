// The engine's resolver: host functions by the names the library asks for.
#include <cstring>

#include "job.h"

namespace swath {
namespace {

struct NamedHostFunction {
  const char* name;
  HostFunction address;
};

// The explicit type checks each function against the shape the library calls it by.
template <typename Fn>
HostFunction address_of(Fn fn) {
  return reinterpret_cast<HostFunction>(fn);
}

// Made once, when the first library is bound: the half conversions are the CPU's own routines.
const NamedHostFunction* host_functions_table() {
  static const NamedHostFunction table[] = {
      {SWATH_HOST_ABORT, address_of<HostAbortFn>(internal::host_abort)},
      {SWATH_HOST_CLAIM_RANGE, address_of<ClaimRangeFn>(internal::host_claim_range)},
      {SWATH_HOST_PATCH_RANGE_WINDOWS,
       address_of<PatchRangeWindowsFn>(internal::host_patch_range_windows)},
      {SWATH_HOST_HALF_TO_FLOAT, address_of<HalfToFloatFn>(internal::host_half_to_float_routine())},
      {SWATH_HOST_FLOAT_TO_HALF, address_of<FloatToHalfFn>(internal::host_float_to_half_routine())},
      {SWATH_HOST_CHECK_READ, address_of<SafetyCheckFn>(internal::host_check_read)},
      {SWATH_HOST_CHECK_WRITE, address_of<SafetyCheckFn>(internal::host_check_write)},
      {nullptr, nullptr},
  };
  return table;
}

}  // namespace

HostFunction host_function(const char* name) {
  if (!name) return nullptr;
  for (const NamedHostFunction* f = host_functions_table(); f->name; ++f) {
    if (std::strcmp(f->name, name) == 0) return f->address;
  }
  return nullptr;
}

}  // namespace swath

// "host.safety.check_read" and "host.safety.check_write".
//
// The library calls these only when its quick test of a handle fails. A handle is stale when
// the generation (bits 3 and up) of its version word has moved on from the version it holds;
// otherwise the low bits of the word decide whether the access is allowed. A violation ends
// the job through the abort path.
#include "job.h"

namespace swath::internal {
namespace {

constexpr const char* kViolation = "AccessViolation";

void check(const SafetyHandle* handle, uint32_t forbidden, const char* deniedMessage) {
  if (!handle || !handle->versionNode)
    abort_entry_call(kViolation, "the buffer has no safety handle");
  // The version word may change while kernels run.
  const uint32_t word = __atomic_load_n(handle->versionNode, __ATOMIC_ACQUIRE);
  if ((word >> 3) != (handle->version >> 3))
    abort_entry_call(kViolation, "the buffer's safety handle is stale");
  if (word & forbidden) abort_entry_call(kViolation, deniedMessage);
}

}  // namespace

void host_check_read(const SafetyHandle* handle) {
  check(handle, kSafetyNoRead, "the buffer may not be read");
}

void host_check_write(const SafetyHandle* handle) {
  check(handle, kSafetyNoWrite, "the buffer may not be written");
}

}  // namespace swath::internal

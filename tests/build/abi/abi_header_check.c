/* Compiled by CTest as C and as C++ at several language standards with -Wall -Wextra -pedantic
 * -Werror (tests/CMakeLists.txt). In C every record the kernel table names exists as
 * Swath<record> and its plain name stays free; in C++ it is swath::<record>. A host's
 * functions go into the host-function types, and its resolver returns them, without a warning. */
#include "swath/abi.h"
#include "swath/version.h"

#ifdef __cplusplus
#define ABI(name) swath::name
#else
#define ABI(name) Swath##name
/* abi.h declares no unprefixed name in C: these would clash with one. */
#define SWATH_KERNEL(id, name, family, job, ...) typedef int job;
#include "swath/kernels.def"
#undef SWATH_KERNEL
typedef int ElementRange, AbortFrame, SafetyHandle, CheckedBuffer, HostAbortFn, ClaimRangeFn,
    PatchRangeWindowsFn, HalfToFloatFn, FloatToHalfFn, SafetyCheckFn, HostFunction, HostResolver,
    FrameChainAccessor, KernelEntry, InitializeFn, SetupAbortFn, StaticsFn;
#endif

/* Every record the table names, by the rule abi.h states. */
static const size_t kRecordSizes[] = {
#define SWATH_KERNEL(id, name, family, job, ...) sizeof(ABI(job)),
#include "swath/kernels.def"
#undef SWATH_KERNEL
};

static void host_abort(const char* exceptionType, const char* message) {
  (void)exceptionType;
  (void)message;
}
static uint8_t claim_range(void* ranges, int32_t jobIndex, int32_t* begin, int32_t* end) {
  (void)ranges;
  (void)jobIndex;
  *begin = *end = 0;
  return 0;
}
static void patch_range_windows(void* patchData, void* job, int32_t begin, int32_t count) {
  (void)patchData;
  (void)job;
  (void)begin;
  (void)count;
}
static float half_to_float(uint32_t half) { return (float)half; }
static uint16_t float_to_half(float value) { return (uint16_t)value; }
static void check(const ABI(SafetyHandle) * handle) { (void)handle; }

static ABI(HostFunction) resolve(const char* name) {
  (void)name;
  return (ABI(HostFunction))host_abort;
}
static ABI(AbortFrame) * *frame_chain(void) { return 0; }

int main(void) {
  ABI(HostAbortFn) abortFn = host_abort;
  ABI(ClaimRangeFn) claimFn = claim_range;
  ABI(PatchRangeWindowsFn) patchFn = patch_range_windows;
  ABI(HalfToFloatFn) halfToFloatFn = half_to_float;
  ABI(FloatToHalfFn) floatToHalfFn = float_to_half;
  ABI(SafetyCheckFn) checkFn = check;
  ABI(HostResolver) resolver = resolve;
  ABI(FrameChainAccessor) chain = frame_chain;
  ABI(ClipJob) clip = {0, 0, 0.0f, 6.0f};
  (void)abortFn;
  (void)claimFn;
  (void)patchFn;
  (void)halfToFloatFn;
  (void)floatToHalfFn;
  (void)checkFn;
  (void)chain;
  return resolver("host.abort") != 0 && clip.maxValue == 6.0f && SWATH_VERSION_MAJOR >= 0 &&
                 sizeof kRecordSizes / sizeof kRecordSizes[0] > 0
             ? 0
             : 1;
}

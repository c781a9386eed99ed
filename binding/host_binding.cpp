// Initialization exports: an externals resolver and a static initializer for each row of the
// kernel table, swath_initialize, which runs them all, and swath_setup_abort.
#include "binding/host_function_table.h"

#define SWATH_EXPORT extern "C" __attribute__((visibility("default")))

namespace swath::host {

HostFunctionTable hostFunctions;

namespace {

template <class Fn>
Fn resolve(HostResolver resolver, const char* name) {
  // The address is stored as the host returned it; the library never calls the resolver later.
  return reinterpret_cast<Fn>(resolver(name));
}

// The three functions every kernel uses.
void bind_common(HostResolver resolver) {
  hostFunctions.abort = resolve<HostAbortFn>(resolver, SWATH_HOST_ABORT);
  hostFunctions.claimRange = resolve<ClaimRangeFn>(resolver, SWATH_HOST_CLAIM_RANGE);
  hostFunctions.patchRangeWindows =
      resolve<PatchRangeWindowsFn>(resolver, SWATH_HOST_PATCH_RANGE_WINDOWS);
}

// The one further function that five kernels use, named by the table's extra column.
void bind_extra_none(HostResolver) {}
void bind_extra_half_to_float(HostResolver resolver) {
  hostFunctions.halfToFloat = resolve<HalfToFloatFn>(resolver, SWATH_HOST_HALF_TO_FLOAT);
}
void bind_extra_float_to_half(HostResolver resolver) {
  hostFunctions.floatToHalf = resolve<FloatToHalfFn>(resolver, SWATH_HOST_FLOAT_TO_HALF);
}
void bind_extra_check_write(HostResolver resolver) {
  hostFunctions.checkWrite = resolve<SafetyCheckFn>(resolver, SWATH_HOST_CHECK_WRITE);
}
void bind_extra_check_read(HostResolver resolver) {
  hostFunctions.checkRead = resolve<SafetyCheckFn>(resolver, SWATH_HOST_CHECK_READ);
}

}  // namespace
}  // namespace swath::host

#define SWATH_KERNEL(id, name, family, job, arrays, params, extra, accuracy) \
  SWATH_EXPORT void swath_bind_##id(swath::HostResolver resolver) {         \
    swath::host::bind_common(resolver);                                     \
    swath::host::bind_extra_##extra(resolver);                              \
  }                                                                         \
  SWATH_EXPORT void swath_statics_##id() {}
#include "swath/kernels.def"
#undef SWATH_KERNEL

SWATH_EXPORT void swath_initialize(swath::HostResolver resolver) {
#define SWATH_KERNEL(id, ...) swath_bind_##id(resolver);
#include "swath/kernels.def"
#undef SWATH_KERNEL
#define SWATH_KERNEL(id, ...) swath_statics_##id();
#include "swath/kernels.def"
#undef SWATH_KERNEL
}

SWATH_EXPORT void swath_setup_abort(swath::FrameChainAccessor chain) {
  using swath::host::hostFunctions;
  hostFunctions.frameChainAccessor = chain;
  // Keep the host's abort as the function to forward to. A repeated call finds the wrapper
  // already in place and keeps what it kept before: forwarding to the wrapper itself would
  // turn the first abort into endless recursion.
  if (hostFunctions.abort != &swath::host::AbortWrapper) {
    hostFunctions.keptAbort = hostFunctions.abort;
  }
  hostFunctions.abort = &swath::host::AbortWrapper;
}

// Initialization exports: an externals resolver and a static initializer for each row of the
// kernel table, swath_initialize, which runs them all, and swath_setup_abort.
#include "host/host_function_table.h"

#define SWATH_EXPORT extern "C" __attribute__((visibility("default")))

namespace swath::host {
namespace {

// What every slot holds until it is bound: a trap, the same end as a kernel without "host.abort"
// meets (no_abort below), since nothing can be reported yet.
template <class Fn>
struct Unbound;
template <class Result, class... Args>
struct Unbound<Result (*)(Args...)> {
  [[noreturn]] static Result trap(Args...) { __builtin_trap(); }
};

}  // namespace

constexpr HostFunctionTable kUnboundHostFunctions = {
    .abort = &Unbound<HostAbortFn>::trap,
    .keptAbort = &Unbound<HostAbortFn>::trap,
    .frameChainAccessor = &Unbound<FrameChainAccessor>::trap,
    .claimRange = &Unbound<ClaimRangeFn>::trap,
    .patchRangeWindows = &Unbound<PatchRangeWindowsFn>::trap,
    .halfToFloat = &Unbound<HalfToFloatFn>::trap,
    .floatToHalf = &Unbound<FloatToHalfFn>::trap,
    .checkWrite = &Unbound<SafetyCheckFn>::trap,
    .checkRead = &Unbound<SafetyCheckFn>::trap,
};

constinit HostFunctionTable hostFunctions = kUnboundHostFunctions;

namespace {

// The abort type of a kernel that needs a host function the resolver gave no address for.
constexpr char kMissingHostFunction[] = "MissingHostFunction";
#define SWATH_MISSING_MESSAGE(name) "The host's resolver returned no address for \"" name "\"."
constexpr char kNoClaimRange[] = SWATH_MISSING_MESSAGE(SWATH_HOST_CLAIM_RANGE);
constexpr char kNoPatchRangeWindows[] = SWATH_MISSING_MESSAGE(SWATH_HOST_PATCH_RANGE_WINDOWS);
constexpr char kNoHalfToFloat[] = SWATH_MISSING_MESSAGE(SWATH_HOST_HALF_TO_FLOAT);
constexpr char kNoFloatToHalf[] = SWATH_MISSING_MESSAGE(SWATH_HOST_FLOAT_TO_HALF);
constexpr char kNoCheckWrite[] = SWATH_MISSING_MESSAGE(SWATH_HOST_CHECK_WRITE);
constexpr char kNoCheckRead[] = SWATH_MISSING_MESSAGE(SWATH_HOST_CHECK_READ);
#undef SWATH_MISSING_MESSAGE

// What a slot holds when the resolver returns null for its name: a kernel that calls it ends
// through the abort path, naming the function, before it touches the element it is at (a
// kernel's first call is its first claim, so a missing claim or patch function stops it before
// any element).
template <class Fn>
struct MissingHostFunction;
template <class Result, class... Args>
struct MissingHostFunction<Result (*)(Args...)> {
  template <const char* kMessage>
  [[noreturn]] static Result refuse(Args...) {
    hostFunctions.abort(kMissingHostFunction, kMessage);
    __builtin_trap();  // the host's abort does not return
  }
};

// Without "host.abort" no failure can be reported, so no kernel runs: its first claim stops at
// a trap instruction, before any element is touched.
[[noreturn]] void no_abort(const char*, const char*) { __builtin_trap(); }
[[noreturn]] uint8_t no_abort_claim(void*, int32_t, int32_t*, int32_t*) { __builtin_trap(); }

// The address is stored as the host returned it; the library never calls the resolver later.
template <class Fn, const char* kMessage>
Fn resolve(HostResolver resolver, const char* name) {
  const HostFunction address = resolver(name);
  if (!address) return &MissingHostFunction<Fn>::template refuse<kMessage>;
  return reinterpret_cast<Fn>(address);
}

// The three functions every kernel uses.
void bind_common(HostResolver resolver) {
  const HostFunction abort = resolver(SWATH_HOST_ABORT);
  hostFunctions.abort = abort ? reinterpret_cast<HostAbortFn>(abort) : &no_abort;
  hostFunctions.claimRange = resolve<ClaimRangeFn, kNoClaimRange>(resolver, SWATH_HOST_CLAIM_RANGE);
  if (!abort) hostFunctions.claimRange = &no_abort_claim;
  hostFunctions.patchRangeWindows =
      resolve<PatchRangeWindowsFn, kNoPatchRangeWindows>(resolver, SWATH_HOST_PATCH_RANGE_WINDOWS);
}

// The one further function that five kernels use, named by the table's extra column.
void bind_extra_none(HostResolver) {}
void bind_extra_half_to_float(HostResolver resolver) {
  hostFunctions.halfToFloat =
      resolve<HalfToFloatFn, kNoHalfToFloat>(resolver, SWATH_HOST_HALF_TO_FLOAT);
}
void bind_extra_float_to_half(HostResolver resolver) {
  hostFunctions.floatToHalf =
      resolve<FloatToHalfFn, kNoFloatToHalf>(resolver, SWATH_HOST_FLOAT_TO_HALF);
}
void bind_extra_check_write(HostResolver resolver) {
  hostFunctions.checkWrite =
      resolve<SafetyCheckFn, kNoCheckWrite>(resolver, SWATH_HOST_CHECK_WRITE);
}
void bind_extra_check_read(HostResolver resolver) {
  hostFunctions.checkRead = resolve<SafetyCheckFn, kNoCheckRead>(resolver, SWATH_HOST_CHECK_READ);
}

}  // namespace
}  // namespace swath::host

#define SWATH_KERNEL(id, name, family, job, arrays, params, extra, accuracy) \
  SWATH_EXPORT void swath_bind_##id(swath::HostResolver resolver) {          \
    swath::host::bind_common(resolver);                                      \
    swath::host::bind_extra_##extra(resolver);                               \
  }                                                                          \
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
  // Before any resolver has run there is no abort to keep: the abort path would end nowhere,
  // so the mistake stops here, as a kernel run too early does.
  if (hostFunctions.abort == swath::host::kUnboundHostFunctions.abort) __builtin_trap();
  hostFunctions.frameChainAccessor = chain;
  // Keep the host's abort as the function to forward to. A repeated call finds the wrapper
  // already in place and keeps what it kept before: forwarding to the wrapper itself would
  // turn the first abort into endless recursion.
  if (hostFunctions.abort != &swath::host::AbortWrapper) {
    hostFunctions.keptAbort = hostFunctions.abort;
  }
  hostFunctions.abort = &swath::host::AbortWrapper;
}

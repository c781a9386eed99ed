// The library's only state: the host functions, bound by name at load time and read-only once
// swath_setup_abort has run.
#pragma once

#include "swath/abi.h"

namespace swath::host {

struct HostFunctionTable {
  HostAbortFn abort;      // "host.abort"; the AbortWrapper once swath_setup_abort has run
  HostAbortFn keptAbort;  // the host's "host.abort", which the AbortWrapper forwards to
  FrameChainAccessor frameChainAccessor;
  ClaimRangeFn claimRange;
  PatchRangeWindowsFn patchRangeWindows;
  HalfToFloatFn halfToFloat;
  FloatToHalfFn floatToHalf;
  SafetyCheckFn checkWrite;
  SafetyCheckFn checkRead;
};

// The table as the library is loaded: every slot holds a stand-in that stops the process at a
// trap instruction, so a kernel run before its slots are bound (or before swath_setup_abort)
// ends at once, before it touches an element, instead of jumping through a null address.
extern const HostFunctionTable kUnboundHostFunctions;

// Starts as kUnboundHostFunctions; the initialization exports fill it.
extern HostFunctionTable hostFunctions;

// Restores the failing entry's saved state, unlinks its frame and hands both strings to the
// host's abort function. Never returns.
[[noreturn]] void AbortWrapper(const char* exceptionType, const char* message);

}  // namespace swath::host

// The bare host of DirectCalls: claim hands out one range, patch and abort do the least they may.
#include "direct_call.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace swath::bench {
namespace {

struct OneRange {
  int32_t length;
  bool handed;
};

// Hands out [0, length) on the first call and returns 0 afterwards, leaving begin and end
// untouched. An empty job gets 0 at once.
uint8_t claim_once(void* ranges, int32_t, int32_t* begin, int32_t* end) {
  auto& r = *static_cast<OneRange*>(ranges);
  if (r.handed || r.length == 0) return 0;
  r.handed = true;
  *begin = 0;
  *end = r.length;
  return 1;
}

void ignore_patch(void*, void*, int32_t, int32_t) {}

[[noreturn]] void abort_process(const char* type, const char* message) {
  std::fprintf(stderr, "direct call aborted: %s: %s\n", type, message);
  std::abort();
}

// Each thread has its own head, reached by the library through frame_head.
thread_local AbortFrame* t_frameHead = nullptr;
AbortFrame** frame_head() { return &t_frameHead; }

// The casts erase the signatures, so each function here must match exactly the type the library
// calls it through.
HostFunction bare_resolver(const char* name) {
  if (std::strcmp(name, SWATH_HOST_CLAIM_RANGE) == 0)
    return reinterpret_cast<HostFunction>(claim_once);
  if (std::strcmp(name, SWATH_HOST_PATCH_RANGE_WINDOWS) == 0)
    return reinterpret_cast<HostFunction>(ignore_patch);
  if (std::strcmp(name, SWATH_HOST_ABORT) == 0)
    return reinterpret_cast<HostFunction>(abort_process);
  return host_function(name);  // the conversions and safety checks, unused by the benchmarks
}

}  // namespace

// Both symbols are checked before either is called. If the constructor throws, library_ is already
// built and is destroyed as usual.
DirectCalls::DirectCalls(const std::string& path) : library_(Library::open(path, true)) {
  auto initialize = reinterpret_cast<InitializeFn>(library_.symbol(SWATH_INITIALIZE));
  auto setupAbort = reinterpret_cast<SetupAbortFn>(library_.symbol(SWATH_SETUP_ABORT));
  if (!initialize || !setupAbort) throw Error(path + " is not a Swath kernel library");
  initialize(bare_resolver);
  setupAbort(frame_head);
}

void DirectCalls::run(KernelEntry entry, void* record, int64_t length) {
  // The range state lives on this stack frame, so the entry must be done with it when it returns.
  // The length is narrowed to int32_t.
  OneRange ranges{static_cast<int32_t>(length), false};
  entry(record, 0, nullptr, &ranges, 0);
}

}  // namespace swath::bench

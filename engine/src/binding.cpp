// Binding a loaded image to the engine's host functions, once per image.
//
// The library's host-function table is process-wide per image, and binding it a second time
// after swath_setup_abort would break its abort path, so every Engine on one image shares the
// first binding.
#include "binding.h"

#include <dlfcn.h>

#include <mutex>
#include <unordered_set>

namespace swath::internal {

void bind_image(void* handle, const std::string& path) {
  static std::mutex mutex;
  static std::unordered_set<void*> bound;
  std::lock_guard lock(mutex);
  if (bound.contains(handle)) return;

  auto initialize = reinterpret_cast<InitializeFn>(dlsym(handle, SWATH_INITIALIZE));
  auto setupAbort = reinterpret_cast<SetupAbortFn>(dlsym(handle, SWATH_SETUP_ABORT));
  if (!initialize || !setupAbort) {
    throw Error(path + " is not a Swath kernel library: it does not export " +
                (initialize ? SWATH_SETUP_ABORT : SWATH_INITIALIZE));
  }
  initialize(host_function);
  setupAbort(frame_chain_slot);
  bound.insert(handle);
}

}  // namespace swath::internal

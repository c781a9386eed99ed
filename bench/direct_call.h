// The library's kernel entries called directly, without the engine: a separate image of the
// library bound to a bare host that hands out the whole job as one range and does nothing else.
// What an engine job costs beyond this is the engine's own per-job cost.
#pragma once

#include <cstdint>
#include <string>

#include "swath/engine.h"

namespace swath::bench {

class DirectCalls {
 public:
  // Loads `path` as a fresh image (its own host-function table) and binds it to the bare host.
  // Throws Error when it does not load or bind.
  explicit DirectCalls(const std::string& path);

  // The image's entry for `kernel`, nullptr when not built.
  KernelEntry entry(const KernelInfo& kernel) const { return library_.entry(kernel); }
  // One call of `entry` over [0, length) on the calling thread.
  static void run(KernelEntry entry, void* record, int64_t length);

 private:
  Library library_;
};

}  // namespace swath::bench

// The abort path: every abort the library raises passes through here on its way to the host.
#include "host/abort_frame.h"
#include "host/host_function_table.h"

namespace swath::host {

void AbortWrapper(const char* exceptionType, const char* message) {
  AbortFrame** head = hostFunctions.frameChainAccessor();
  AbortFrame* frame = *head;
  restore_vector_state(frame->savedVectorState);
  *head = frame->previous;
  hostFunctions.keptAbort(exceptionType, message);
  // The host's abort does not return; should it, stop here rather than resume the kernel.
  __builtin_trap();
}

}  // namespace swath::host

// The body of every exported kernel entry: link an AbortFrame into the thread's frame chain,
// run the range loop, unlink the frame.
#pragma once

#include <cstdint>

#include "host/abort_frame.h"
#include "host/host_function_table.h"
#include "loop/parallel_for_loop.h"

namespace swath {
namespace {

template <class Isa, class Op, class RowT>
[[gnu::always_inline]] inline void kernel_entry(void* job, uint64_t /*ignored*/, void* patchData,
                                                void* ranges, int32_t jobIndex) {
  const host::HostFunctionTable& host = host::hostFunctions;
  AbortFrame frame;
  AbortFrame** head = host.frameChainAccessor();
  frame.previous = *head;
  save_vector_state(frame.savedVectorState);
  *head = &frame;

  parallel_for_loop<Isa, Op, RowT>(job, patchData, ranges, jobIndex);

  // The accessor is asked again rather than trusted from before: the slot is the host's.
  head = host.frameChainAccessor();
  *head = (*head)->previous;
}

}  // namespace
}  // namespace swath

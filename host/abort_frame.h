// The record a kernel entry keeps on its thread's frame chain while it runs.
#pragma once

#include "swath/abi.h"

namespace swath {

// The floating-point state a called function must preserve. On x86-64 System V no vector
// register is callee-saved and the library never changes MXCSR or the x87 control word, so
// there is nothing to keep; a port to AArch64 (d8-d15) or Windows x64 (xmm6-xmm15) fills
// this and the two functions below, and nothing else.
struct SavedVectorState {};

[[gnu::always_inline]] inline void save_vector_state(SavedVectorState&) {}
[[gnu::always_inline]] inline void restore_vector_state(const SavedVectorState&) {}

}  // namespace swath

struct swath::AbortFrame {
  AbortFrame* previous;  // the thread's next-outer frame, or null
  SavedVectorState savedVectorState;
};

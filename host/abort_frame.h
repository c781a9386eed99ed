// The record a kernel entry keeps on its thread's frame chain while it runs.
#pragma once

#include <cstdint>

#include "swath/abi.h"

namespace swath {

#if defined(__aarch64__)

// AAPCS64: a called function preserves the low 64 bits of v8-v15 (d8-d15) and the FPCR (the
// library never changes it, but a host that returns from an abort by unwinding or jumping with
// its own code gets it back as it was). The entry saves them before the range loop runs; the
// AbortWrapper loads them back just before it calls the host's abort, after the library's own
// frames may have used them.
struct SavedVectorState {
  uint64_t d[8];  // d8-d15
  uint64_t fpcr;
};

[[gnu::always_inline]] inline void save_vector_state(SavedVectorState& s) {
  asm volatile(
      "stp d8, d9, [%0]\n\t"
      "stp d10, d11, [%0, #16]\n\t"
      "stp d12, d13, [%0, #32]\n\t"
      "stp d14, d15, [%0, #48]"
      :
      : "r"(s.d)
      : "memory");
  uint64_t fpcr;
  asm volatile("mrs %0, fpcr" : "=r"(fpcr));
  s.fpcr = fpcr;
}
// The registers are clobbered as far as the compiler knows, so that it keeps nothing of its own
// in them across the load: they hold the host's values from here on.
[[gnu::always_inline]] inline void restore_vector_state(const SavedVectorState& s) {
  asm volatile("msr fpcr, %0" : : "r"(s.fpcr));
  asm volatile(
      "ldp d8, d9, [%0]\n\t"
      "ldp d10, d11, [%0, #16]\n\t"
      "ldp d12, d13, [%0, #32]\n\t"
      "ldp d14, d15, [%0, #48]"
      :
      : "r"(s.d)
      : "memory", "d8", "d9", "d10", "d11", "d12", "d13", "d14", "d15");
}

#else

// The floating-point state a called function must preserve. On x86-64 System V no vector
// register is callee-saved and the library never changes MXCSR or the x87 control word, so
// there is nothing to keep; a port to Windows x64 (xmm6-xmm15) fills this and the two functions
// below, as the AArch64 branch above does, and nothing else.
struct SavedVectorState {};

[[gnu::always_inline]] inline void save_vector_state(SavedVectorState&) {}
[[gnu::always_inline]] inline void restore_vector_state(const SavedVectorState&) {}

#endif

}  // namespace swath

struct swath::AbortFrame {
  AbortFrame* previous;  // the thread's next-outer frame, or null
  SavedVectorState savedVectorState;
};

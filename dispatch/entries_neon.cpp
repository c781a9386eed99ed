// The 4-lane NEON entries of AArch64, whose every CPU has Advanced SIMD; reached through
// dispatch all the same, so that libswath-scalar.so can cap it.
#include "dispatch/isa_entries.h"
#include "kernels/all_ops.h"
#include "kernels/simd/neon.h"
#include "loop/kernel_entry.h"

namespace swath::neon {
#define SWATH_KERNEL(id, name, ...) SWATH_DEFINE_ENTRY(::swath::Neon, name)
#include "swath/kernels.def"
#undef SWATH_KERNEL
}  // namespace swath::neon

// The 16-lane AVX-512 entries. Compiled with the AVX-512 F, DQ, BW and VL flags; reached only
// through dispatch.
#include "dispatch/isa_entries.h"
#include "loop/kernel_entry.h"
#include "kernels/all_ops.h"
#include "kernels/simd/avx512.h"

namespace swath::avx512 {
#define SWATH_KERNEL(id, name, ...) SWATH_DEFINE_ENTRY(::swath::Avx512, name)
#include "swath/kernels.def"
#undef SWATH_KERNEL
}  // namespace swath::avx512

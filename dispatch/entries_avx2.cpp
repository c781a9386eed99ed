// The 8-lane AVX2 entries. Compiled with -mavx2 -mfma; reached only through dispatch.
#include "dispatch/isa_entries.h"
#include "loop/kernel_entry.h"
#include "kernels/all_ops.h"
#include "kernels/simd/avx2.h"

namespace swath::avx2 {
#define SWATH_KERNEL(id, name, ...) SWATH_DEFINE_ENTRY(::swath::Avx2, name)
#include "swath/kernels.def"
#undef SWATH_KERNEL
}  // namespace swath::avx2

// The one-lane entries: the reference path, present on every CPU. Compiled for baseline x86-64.
#include "dispatch/isa_entries.h"
#include "loop/kernel_entry.h"
#include "kernels/all_ops.h"
#include "kernels/simd/scalar.h"

namespace swath::scalar {
#define SWATH_KERNEL(id, name, ...) SWATH_DEFINE_ENTRY(::swath::Scalar, name)
#include "swath/kernels.def"
#undef SWATH_KERNEL
}  // namespace swath::scalar

// The per-instruction-set entries of every row of the kernel table: swath::<isa>::<Name>_entry,
// defined in dispatch/entries_<isa>.cpp and chosen among at load time by
// dispatch/kernel_exports.cpp.
#pragma once

#include <cstdint>

#include "swath/abi.h"

#define SWATH_ENTRY_PARAMS \
  void *job, uint64_t ignored, void *patchData, void *ranges, int32_t jobIndex

#define SWATH_DECLARE_ENTRY(id, name, ...) void name##_entry(SWATH_ENTRY_PARAMS);

namespace swath::scalar {
#define SWATH_KERNEL SWATH_DECLARE_ENTRY
#include "swath/kernels.def"
#undef SWATH_KERNEL
}  // namespace swath::scalar

#if defined(__aarch64__)
namespace swath::neon {
#define SWATH_KERNEL SWATH_DECLARE_ENTRY
#include "swath/kernels.def"
#undef SWATH_KERNEL
}  // namespace swath::neon
#else
namespace swath::avx2 {
#define SWATH_KERNEL SWATH_DECLARE_ENTRY
#include "swath/kernels.def"
#undef SWATH_KERNEL
}  // namespace swath::avx2

namespace swath::avx512 {
#define SWATH_KERNEL SWATH_DECLARE_ENTRY
#include "swath/kernels.def"
#undef SWATH_KERNEL
}  // namespace swath::avx512
#endif

// Inside an instruction-set unit: defines that unit's entry of the row `name` with its lane type
// `isa`, bound to the op of the same name; a row without an op does not compile.
#define SWATH_DEFINE_ENTRY(isa, name)                                                        \
  void name##_entry(SWATH_ENTRY_PARAMS) {                                                    \
    using Op = ::swath::op_check::name##_op;                                                 \
    if constexpr (!swath_missing_op::Missing<Op>)                                            \
      kernel_entry<isa, Op, ::swath::rows::name>(job, ignored, patchData, ranges, jobIndex); \
  }

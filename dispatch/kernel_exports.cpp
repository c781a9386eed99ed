// The exported kernel entries. Each swath_kernel_<id> is a GNU indirect function: when the
// library is loaded its resolver binds the symbol once to the widest path the CPU has, capped
// by SWATH_DISPATCH_CAP for the test variants (x86-64: 0 scalar, 1 AVX2, 2 AVX-512; AArch64:
// 0 scalar, 1 NEON). No call ever tests the CPU again. An op of the
// per-element shape has no vector form: all its paths are the scalar entry.
#include "dispatch/cpu_features.h"
#include "dispatch/isa_entries.h"
#include "kernels/all_ops.h"
#include "kernels/kernel_rows.h"

#ifndef SWATH_DISPATCH_CAP
#define SWATH_DISPATCH_CAP 2
#endif

namespace swath {
namespace {

using Entry = void (*)(SWATH_ENTRY_PARAMS);

#if defined(__aarch64__)
inline Entry pick([[maybe_unused]] uint64_t hwcap, [[maybe_unused]] Entry scalarPath,
                  [[maybe_unused]] Entry neonPath) {
#if SWATH_DISPATCH_CAP >= 1
  if (widest_isa(hwcap) == IsaLevel::neon) return neonPath;
#endif
  return scalarPath;
}
#else
inline Entry pick([[maybe_unused]] Entry scalarPath, [[maybe_unused]] Entry avx2Path,
                  [[maybe_unused]] Entry avx512Path) {
  [[maybe_unused]] const IsaLevel level = widest_isa();
#if SWATH_DISPATCH_CAP >= 2
  if (level == IsaLevel::avx512) return avx512Path;
#endif
#if SWATH_DISPATCH_CAP >= 1
  if (level >= IsaLevel::avx2) return avx2Path;
#endif
  return scalarPath;
}
#endif

}  // namespace
}  // namespace swath

// A variant without a path passes the scalar entry in its place; it is never chosen.
#if defined(__aarch64__)
#if SWATH_DISPATCH_CAP >= 1
#define SWATH_NEON_ENTRY(name) &swath::neon::name##_entry
#else
#define SWATH_NEON_ENTRY(name) &swath::scalar::name##_entry
#endif
// The loader hands an AArch64 resolver AT_HWCAP (and a pointer to more, unused here).
#define SWATH_RESOLVER_PARAMS [[maybe_unused]] uint64_t hwcap
#define SWATH_PICK(name) swath::pick(hwcap, &swath::scalar::name##_entry, SWATH_NEON_ENTRY(name))
#else
#if SWATH_DISPATCH_CAP >= 1
#define SWATH_AVX2_ENTRY(name) &swath::avx2::name##_entry
#else
#define SWATH_AVX2_ENTRY(name) &swath::scalar::name##_entry
#endif
#if SWATH_DISPATCH_CAP >= 2
#define SWATH_AVX512_ENTRY(name) &swath::avx512::name##_entry
#else
#define SWATH_AVX512_ENTRY(name) &swath::scalar::name##_entry
#endif
#define SWATH_RESOLVER_PARAMS
#define SWATH_PICK(name) \
  swath::pick(&swath::scalar::name##_entry, SWATH_AVX2_ENTRY(name), SWATH_AVX512_ENTRY(name))
#endif

// The resolver is hidden rather than static: clang binds an ifunc only to a resolver of
// external linkage (the fuzz build compiles the library with clang).
#define SWATH_EXPORT_ENTRY(id, name)                                                            \
  static_assert(swath::op_fits_row<swath::rows::name, swath::op_check::name##_op>(),            \
                #name ": the op's record or element types differ from its table row");          \
  extern "C" {                                                                                  \
  __attribute__((used, visibility("hidden")))                                                   \
  swath::Entry swath_resolve_##id(SWATH_RESOLVER_PARAMS) {                                      \
    if constexpr (swath::shape_of<swath::op_check::name##_op>() == swath::Shape::per_element) { \
      return &swath::scalar::name##_entry;                                                      \
    } else {                                                                                    \
      return SWATH_PICK(name);                                                                  \
    }                                                                                           \
  }                                                                                             \
  __attribute__((visibility("default"),                                                         \
                 ifunc("swath_resolve_" #id))) void swath_kernel_##id(SWATH_ENTRY_PARAMS);      \
  }

#define SWATH_KERNEL(id, name, ...) SWATH_EXPORT_ENTRY(id, name)
#include "swath/kernels.def"
#undef SWATH_KERNEL

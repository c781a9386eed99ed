// glibc's libmvec vector functions (GLIBC_2.35) as rows of the peer table (peer_entries.h),
// built where CMake finds libmvec (glibc's own, so the command may link it): the 16-lane forms
// where the CPU has AVX-512, the 8-lane ones where it has AVX2. Another function is one more line
// of the list.
#pragma once

#include <cstddef>

#include "peer_entries.h"

namespace swath::yardsticks {

// SWATH_LIBMVEC_FUNCTION(fn, kernel, error): libmvec's fn##f in its vector forms, the kernel
// computing the same function, and libmvec's largest error over every 257th binary32 input.
#define SWATH_LIBMVEC_FUNCTIONS(X)  \
  X(sinh, SinhKernel, "1.85 ulp")   \
  X(cosh, CoshKernel, "2.36 ulp")   \
  X(asinh, AsinhKernel, "0.98 ulp") \
  X(acosh, AcoshKernel, "0.78 ulp") \
  X(atanh, AtanhKernel, "1.78 ulp") \
  X(exp, ExpKernel, "2.52 ulp")     \
  X(log, LogKernel, "3.89 ulp")     \
  X(log2, Log2Kernel, "1.88 ulp")   \
  X(log10, Log10Kernel, "2.62 ulp") \
  X(expm1, Expm1Kernel, "2.31 ulp") \
  X(log1p, Log1pKernel, "1.80 ulp") \
  X(erf, ErfKernel, "4.0 ulp")      \
  X(sin, SinKernel, "2.11 ulp")     \
  X(cos, CosKernel, "1.93 ulp")     \
  X(tan, TanKernel, "3.61 ulp")     \
  X(asin, AsinKernel, "2.92 ulp")   \
  X(acos, AcosKernel, "1.84 ulp")   \
  X(atan, AtanKernel, "2.06 ulp")

// The range loops of the list's functions, in list order; each defined in a unit compiled for
// its instruction set.
extern const PeerRangeFn kLibmvecAvx512[];
extern const PeerRangeFn kLibmvecAvx2[];

}  // namespace swath::yardsticks

// The names of SLEEF's binary32 forms of a function of lists/math_functions.def, and the
// bound its suffix stands for. Macros only; the forms themselves are declared by <sleef.h>
// (the 8- and 16-lane ones only where the unit is compiled for AVX2 or AVX-512, the 4-lane
// Advanced SIMD ones on AArch64).
#pragma once

// Sleef_expf_u10, Sleef_expf8_u10avx2, Sleef_finz_sinf16_u35avx512f, Sleef_expf4_u10advsimd.
#define SWATH_SLEEF_SCALAR_NAME(fn, bound) Sleef_##fn##f_##bound
#define SWATH_SLEEF_X8_NAME(fn, bound, form) SWATH_SLEEF_FORM_##form(fn##f8_##bound##avx2)
#define SWATH_SLEEF_X16_NAME(fn, bound, form) SWATH_SLEEF_FORM_##form(fn##f16_##bound##avx512f)
#define SWATH_SLEEF_X4_NAME(fn, bound, form) SWATH_SLEEF_FORM_##form(fn##f4_##bound##advsimd)
#define SWATH_SLEEF_FORM_plain(name) Sleef_##name
#define SWATH_SLEEF_FORM_finz(name) Sleef_finz_##name

// The largest error, in ulp, that a bound suffix allows.
#define SWATH_SLEEF_ULP(bound) SWATH_SLEEF_ULP_##bound
#define SWATH_SLEEF_ULP_u10 1.0
#define SWATH_SLEEF_ULP_u35 3.5

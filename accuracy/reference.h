// True values of the functions the SLEEF-based kernels compute, and distances on the binary32
// lattice, for judging a kernel's result against the function rather than against another
// path's result. Double-precision libm gives the value; MPFR decides wherever double cannot
// (a true value near a binary32 rounding boundary, near a power of two, or near the bound a
// caller asks about).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace swath::accuracy {

// The functions of the SLEEF list, each once.
enum class Fn {
#define SWATH_SLEEF_FUNCTION(fn, bound, form, reference) fn,
#define SWATH_SLEEF_BOUND(fn, bound, form)
#include "lists/math_functions.def"
#undef SWATH_SLEEF_FUNCTION
#undef SWATH_SLEEF_BOUND
};

// "exp", "log2", ...: the names the kernel table's accuracy column uses.
std::string_view fn_name(Fn fn);
// The function named so, or nothing.
std::optional<Fn> fn_named(std::string_view name);

// The function at x in double precision (libm): NaN where it is undefined, infinities and
// signed zeros as the function gives them (log(0) = -inf, atanh(1) = inf, sin(-0) = -0).
double true_value(Fn fn, float x);

// The binary32 value nearest to the true value (ties to even), subnormals and overflow to
// infinity included.
float correctly_rounded(Fn fn, float x);

// |actual - true| in units of the binary32 ulp at the true value: the ulp of its binade,
// 2^-149 below 2^-126, and the ulp of FLT_MAX (2^104) beyond FLT_MAX. The sign of a zero is not
// judged. Special cases:
//   0     both NaN, or the true value's own infinity;
//   inf   one NaN and the other not; an infinite true value and a finite result; an infinity of
//         the wrong sign; an infinity where the true value rounds to a finite float (below
//         FLT_MAX + ulp/2 in magnitude);
//   an infinity where the true value rounds to it counts as the value 2^128: at most 0.5, and 0
//   beyond 2^128.
double ulp_error(Fn fn, float x, float actual);

// The same distance from a true value t known only in double precision (no refinement): right
// wherever t is accurate to well within the distance, as for a reported distance.
double ulp_error_from(double t, float actual);

// Every binary32 y with ulp_error(fn, x, y) <= boundUlp, in increasing order (-0 before +0).
// A NaN true value gives one quiet NaN; an infinite one gives that infinity.
std::vector<float> floats_within(Fn fn, float x, double boundUlp);

// Steps between a and b on the binary32 lattice, across the signs (+0 and -0 are one point),
// through the subnormals and up to the infinities. 0 for two NaNs; UINT64_MAX for a NaN and a
// number.
uint64_t ulp_distance(float a, float b);

}  // namespace swath::accuracy

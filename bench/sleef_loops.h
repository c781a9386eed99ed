// Bare loops of one SLEEF function in its 16- and 8-lane forms, each compiled in a unit of its
// own instruction set (sleef.h declares those forms only there); reference_loops.cpp picks one.
#pragma once

#include <cstdint>

#include "reference_loops.h"

namespace swath::bench {

using RangeFn = void (*)(const float* in, float* out, int64_t n);

RangeFn sleef_range_avx512(SleefLoop fn);  // the forms libswath's AVX-512 path calls
RangeFn sleef_range_avx2(SleefLoop fn);    // the forms libswath's AVX2 path calls

}  // namespace swath::bench

// The reference loops of each vector width: the plain copy and square root and the bare loops
// of one SLEEF function in its 16- and 8-lane forms, each width compiled in a unit of its own
// instruction set (sleef.h declares those forms only there); reference_loops.cpp picks one.
// All of them have the one shape of lane_loop.h.
#pragma once

#include <cstdint>

#include "reference_loops.h"

namespace swath::yardsticks {

using RangeFn = void (*)(const float* in, float* out, int64_t n);

enum class Plain { copy, sqrt };

RangeFn plain_range_avx512(Plain fn);
RangeFn plain_range_avx2(Plain fn);
RangeFn sleef_range_avx512(SleefLoop fn);  // the forms libswath's AVX-512 path calls
RangeFn sleef_range_avx2(SleefLoop fn);    // the forms libswath's AVX2 path calls

}  // namespace swath::yardsticks

// binary16 <-> binary32 by bit manipulation, written apart from the engine's conversions so that
// the half kernels and the engine's own conversions can be judged against it.
#pragma once

#include <cstdint>

namespace swath::accuracy {

// Exact: every half is a float. A NaN keeps its sign and payload (shifted to the top of the
// float's) and is made quiet.
float half_to_float_reference(uint16_t half);

// Rounded to nearest, ties to even; magnitudes from 65520 up become infinity, float
// subnormals become zeros of their sign. A NaN keeps its sign and the top ten payload bits and
// is made quiet.
uint16_t float_to_half_reference(float value);

}  // namespace swath::accuracy

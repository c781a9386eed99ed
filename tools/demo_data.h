// What swath demo feeds the kernels: generated arrays and parameter values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "swath/engine.h"

namespace swath::tools {

// count elements of type, the same for the same seed on every machine: mostly ordinary values,
// with the awkward ones at random positions (floats: signed zeros, infinities, quiet and
// signalling NaNs with payloads, subnormals, ties, huge values; integers: their extremes, 0, -1).
std::vector<std::byte> make_demo_data(ElemType type, std::size_t count, uint64_t seed);

}  // namespace swath::tools

// The Python names of the kernel table's kernels and record fields.
#pragma once

#include <string>
#include <string_view>

namespace swath::python {

// A kernel's function name: its name without the "Kernel" suffix, split into words before each
// capital letter, where "UInt" and "NaN" are one word each and a word runs to the next capital,
// lower-cased and joined by "_": IsNaNKernel -> is_nan, CastUInt8ToIntKernel -> cast_uint8_to_int.
std::string function_name(std::string_view kernelName);

// A record field's keyword: lower camel case to snake case (minValue -> min_value).
std::string keyword_name(std::string_view field);

}  // namespace swath::python

// The header of a .npy file: a Python dict literal with exactly the keys 'descr',
// 'fortran_order' and 'shape', read with NumPy's rules for each of them.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace swath::tools {

struct NpyHeader {
  std::string descr;  // canonical: "<f4", "|u1", "|b1", ">i2" (big-endian), ...
  bool fortranOrder = false;
  std::vector<std::size_t> shape;
  std::size_t itemSize = 0;
};

// A header that NumPy would not load, or one of a type this reader does not support. The
// message is one line without the file's name.
class NpyHeaderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Dimensions beyond this are refused, as NumPy refuses them.
inline constexpr std::size_t kNpyMaxDimensions = 64;

NpyHeader parse_npy_header(std::string_view text);

// Bytes per element of a canonical type string; 0 for one this reader does not support.
std::size_t npy_item_size(std::string_view descr);

}  // namespace swath::tools

// NumPy .npy files: one little-endian array of any shape (versions 1.0 to 3.0).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "swath/engine.h"

namespace swath::tools {

struct NpyArray {
  std::string descr;               // type string in its canonical form: "<f4", "|u1", "|b1", ...
  std::vector<std::size_t> shape;  // empty for a 0-d array (one element)
  bool fortranOrder = false;       // element order in data; element-wise kernels keep it
  std::vector<std::byte> data;     // the elements, as stored

  std::size_t count() const;  // product of shape
};

// A file that cannot be read or is not an array of a supported type; the message names the file.
class NpyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the whole file. Accepts the twelve element types below; "=" and "<" byte orders (and any
// order for one-byte types) are read as little-endian, ">" is refused.
NpyArray read_npy(const std::string& path);
// Writes array to path as write_output_file does ("-" for standard output, files replaced
// all-or-nothing); the header is padded so the data starts on a 64-byte boundary. Throws
// std::runtime_error on failure.
void write_npy(const std::string& path, const NpyArray& array);

// The canonical type string of an element type ("<f4", "|b1", halves "<f2"); empty for none.
std::string_view npy_descr(ElemType type);

}  // namespace swath::tools

// .npy files for the command's suites: arrays built in memory, and files written byte by byte
// so that a test controls every field of the header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "npy.h"

namespace swath::test {

inline tools::NpyArray float_array(std::vector<std::size_t> shape,
                                   const std::vector<float>& values) {
  tools::NpyArray a{"<f4", std::move(shape), false, std::vector<std::byte>(values.size() * 4)};
  std::memcpy(a.data.data(), values.data(), a.data.size());
  return a;
}

inline std::vector<uint32_t> float_bits(const tools::NpyArray& a) {
  std::vector<uint32_t> bits(a.data.size() / 4);
  std::memcpy(bits.data(), a.data.data(), a.data.size());
  return bits;
}

// A .npy file by hand: the given header dict, unpadded, as version 1.0 (or another, with the
// length field of its major version).
inline std::string npy_bytes(const std::string& dict, const std::string& data, int major = 1,
                             int minor = 0) {
  const std::string header = dict + "\n";
  std::string bytes = "\x93NUMPY";
  bytes += static_cast<char>(major);
  bytes += static_cast<char>(minor);
  for (int i = 0; i < (major == 1 ? 2 : 4); ++i) {
    bytes += static_cast<char>((header.size() >> (8 * i)) & 0xff);
  }
  return bytes + header + data;
}

// "{'descr': '<f4', 'fortran_order': False, 'shape': (2, 3), }"
inline std::string npy_dict(const std::string& descr, const std::string& shape,
                            bool fortran = false) {
  return "{'descr': '" + descr + "', 'fortran_order': " + (fortran ? "True" : "False") +
         ", 'shape': " + shape + ", }";
}

}  // namespace swath::test

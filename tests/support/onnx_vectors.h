// ONNX's node-test vectors as copied into tests/data/onnx: one directory per test, holding raw
// little-endian element files (input_0.bin, ..., output_0.bin).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace swath::test {

// The directory of ONNX's test `test`, ending in '/'.
inline std::string onnx_test_dir(const char* test) {
  return std::string(SWATH_TEST_DATA_DIR) + "/onnx/" + test + "/";
}

// The elements of a raw little-endian file of `size`-byte elements, zero-extended.
inline std::vector<uint64_t> read_elements(const std::string& path, std::size_t size) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file.good()) << "cannot read " << path;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size() % size, 0u) << path;
  std::vector<uint64_t> out(bytes.size() / size, 0);
  for (std::size_t i = 0; i < out.size(); ++i) std::memcpy(&out[i], &bytes[i * size], size);
  return out;
}

}  // namespace swath::test

// The table of fixed bits (tests/data/fixed_bits.txt): for every kernel whose results are fixed
// bit for bit, jobs of inputs and the bits every path on every CPU family must write. One job per
// line, as it is checked in:
//
//   <kernel> <parameter set> <source> <length> <param>... | <array>...
//
// each parameter and each array (in table order: an input's elements, an output's expected
// elements) as the hex of its little-endian bytes. <source> says where the expected bits came
// from: "reference" (the steps of accuracy/, for the exact kernels) or "x86-scalar" (the x86-64
// scalar path, for the kernels fixed only by our own algorithms, which the exhaustive sweeps
// prove on x86).
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace swath::test {

struct BitTableJob {
  std::string kernel;
  int paramSet = 0;
  std::string source;
  int64_t length = 0;
  std::vector<std::string> params, arrays;  // hex
};

inline std::string to_hex(const std::byte* bytes, std::size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * size);
  for (std::size_t i = 0; i < size; ++i) {
    const auto b = static_cast<unsigned>(bytes[i]);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

inline std::vector<std::byte> from_hex(const std::string& hex) {
  if (hex.size() % 2) throw std::runtime_error("odd hex string");
  std::vector<std::byte> out(hex.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::byte>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
  return out;
}

inline std::string format_job(const BitTableJob& j) {
  std::string line =
      j.kernel + " " + std::to_string(j.paramSet) + " " + j.source + " " + std::to_string(j.length);
  for (const std::string& p : j.params) line += " " + p;
  line += " |";
  for (const std::string& a : j.arrays) line += " " + a;
  return line;
}

inline std::vector<BitTableJob> read_bit_table(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::vector<BitTableJob> jobs;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    BitTableJob j;
    words >> j.kernel >> j.paramSet >> j.source >> j.length;
    bool arrays = false;
    for (std::string w; words >> w;) {
      if (w == "|") {
        arrays = true;
      } else {
        (arrays ? j.arrays : j.params).push_back(w);
      }
    }
    jobs.push_back(std::move(j));
  }
  return jobs;
}

}  // namespace swath::test

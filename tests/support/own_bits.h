// The table of bits of the kernels whose results only our own algorithms fix (support/
// own_math.h): tests/data/own_bits.txt, one row per input, one column per kernel, written by
// swath-write-own-bits (scripts/regenerate_own_bits.sh, after an exhaustive verify of the same
// build) and read by tests/kernels/own_bits_test.cpp, which holds every path to it. Within its
// accuracy bound a changed constant (a coefficient, a threshold) passes every other quick test;
// here it changes bits.
//
// The inputs exercise every branch and constant without knowing them: every binade of both signs
// at its two ends (so both sides of every power-of-two threshold) and at random points, densely
// where |x| is between 2^-30 and 2^30; the points where the kernels' references change course,
// with their neighbours; and a few thousand random values of moderate size. A coefficient a few
// units off moves a result's rounding at only a few inputs in a thousand, so each kernel also has
// a digest of its bits over a wide sample of 2^20 more inputs (half of them random values in
// [-8, 8], half random bit patterns): where only the digest differs, the table's rows cannot
// say where, but the test still fails.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "accuracy/float_bits.h"
#include "accuracy/kernel_reference.h"
#include "accuracy/split_mix64.h"
#include "support/own_math.h"
#include "support/test_support.h"
#include "swath/engine.h"

namespace swath::test {

inline const char* const kOwnBitsFile = "own_bits.txt";  // in tests/data

// The kernels the table covers: one plain float array in, one out, bits fixed by our algorithms.
inline std::vector<const KernelInfo*> own_bits_kernels() {
  std::vector<const KernelInfo*> out;
  for (const KernelInfo& k : kernel_table()) {
    if (!bits_fixed_by_our_algorithms(k) || k.arrays.size() != 2) continue;
    const ArrayInfo& in = k.arrays[0];
    const ArrayInfo& o = k.arrays[1];
    if (in.role == ArrayRole::in && in.type == ElemType::f32 && !in.checked &&
        o.role == ArrayRole::out && o.type == ElemType::f32 && !o.checked)
      out.push_back(&k);
  }
  return out;
}

inline std::vector<uint32_t> own_bits_inputs(const std::vector<const KernelInfo*>& kernels) {
  std::vector<uint32_t> in = {0x00000000u, 0x80000000u, 0x7F800000u, 0xFF800000u,
                              0x7FC00000u, 0xFFC00000u, 0x7FA00001u, 0xFFA00001u,
                              0x7F7FFFFFu, 0xFF7FFFFFu, 0x3F800000u, 0xBF800000u,
                              0x00800000u, 0x80800000u, 0x00000001u, 0x80000001u};
  SplitMix64 random(0x6f776e62697473ull);
  const auto mantissa = [&] { return static_cast<uint32_t>(random.next() >> 41); };
  for (uint32_t sign : {0u, 0x80000000u}) {
    for (uint32_t field = 0; field < 255; ++field) {
      const bool dense = field >= 127 - 30 && field <= 127 + 30;
      in.push_back(sign | field << 23);
      in.push_back(sign | field << 23 | 0x7FFFFFu);
      for (int k = 0; k < (dense ? 8 : 2); ++k) in.push_back(sign | field << 23 | mantissa());
    }
  }
  for (const KernelInfo* k : kernels) {
    const KernelReference* reference = reference_for(k->name);
    if (!reference) continue;
    for (float edge : reference->edges)
      for (int d = -2; d <= 2; ++d) in.push_back(bits_of(edge) + static_cast<uint32_t>(d));
  }
  for (double width : {1.0, 4.0, 32.0, 128.0}) {
    for (int k = 0; k < 500; ++k) {
      const double u = static_cast<double>(random.next() >> 11) * 0x1p-53;  // [0, 1)
      in.push_back(bits_of(static_cast<float>((2 * u - 1) * width)));
    }
  }
  std::vector<uint32_t> unique;
  std::set<uint32_t> seen;
  for (uint32_t u : in)
    if (seen.insert(u).second) unique.push_back(u);
  return unique;
}

// The wide sample the digests are taken over.
inline std::vector<uint32_t> own_bits_wide_sample() {
  SplitMix64 random(0x77696465ull);
  std::vector<uint32_t> in(std::size_t{1} << 20);
  for (std::size_t i = 0; i < in.size(); ++i) {
    const double u = static_cast<double>(random.next() >> 11) * 0x1p-53;  // [0, 1)
    in[i] = i % 2 ? random.next32() : bits_of(static_cast<float>((2 * u - 1) * 8));
  }
  return in;
}

// FNV-1a over the results' bytes, in order.
inline uint64_t own_bits_digest(const std::vector<uint32_t>& out) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint32_t u : out) {
    for (int b = 0; b < 4; ++b) h = (h ^ ((u >> (8 * b)) & 0xFFu)) * 0x100000001b3ull;
  }
  return h;
}

// The kernel's results for `in` on the engine's library, with the table's usual parameters and
// ranges of `rangeSize`; empty when the job fails.
inline std::vector<uint32_t> own_bits_run(Engine& engine, const KernelInfo& k,
                                          const std::vector<uint32_t>& in, int32_t rangeSize) {
  std::vector<std::byte> record(k.jobSize);
  for (const ParamInfo& p : k.params) {
    if (p.type != ParamType::f32) continue;
    const float value = static_cast<float>(p.usual);
    std::memcpy(record.data() + p.offset, &value, sizeof value);
  }
  std::vector<uint32_t> input(in), output(in.size(), 0xA5A5A5A5u);
  const void* addresses[] = {input.data(), output.data()};
  for (int a = 0; a < 2; ++a)
    std::memcpy(record.data() + k.arrays[a].offset, &addresses[a], sizeof addresses[a]);
  const JobResult r =
      engine.run(k, record.data(), static_cast<int64_t>(in.size()), {.rangeSize = rangeSize});
  if (!r.ok()) return {};
  // A steps kernel's own NaNs are fixed only where its row says so (a compiler may commute a
  // product of two NaNs): those are taken as one NaN. A function's NaN is the same everywhere.
  if (k.accuracy.cls == AccuracyClass::steps && !k.accuracy.nanBitsFixed) {
    for (uint32_t& u : output)
      if (is_nan_bits(u)) u = 0x7FC00000u;
  }
  return output;
}

struct OwnBitsTable {
  std::vector<std::string> kernels;
  std::vector<uint32_t> inputs;
  std::vector<std::vector<uint32_t>> outputs;  // outputs[kernel][row]
  std::vector<uint64_t> digests;               // per kernel, over own_bits_wide_sample()
};

// The file: comment lines (#), a line "input" followed by the kernel names, a line "digest"
// followed by each kernel's digest, then one line per input of hexadecimal bit patterns, the
// input first.
inline bool read_own_bits(const std::string& path, OwnBitsTable& table, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  table = {};
  bool header = false;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    if (!header) {
      std::string first;
      words >> first;
      if (first != "input") {
        error = path + ": the first line is not the header";
        return false;
      }
      for (std::string name; words >> name;) table.kernels.push_back(name);
      table.outputs.resize(table.kernels.size());
      header = true;
      continue;
    }
    if (line.rfind("digest", 0) == 0) {
      std::string word;
      words >> word;
      for (std::string digest; words >> digest;)
        table.digests.push_back(std::stoull(digest, nullptr, 16));
      continue;
    }
    std::vector<uint32_t> row;
    for (std::string word; words >> word;)
      row.push_back(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
    if (row.size() != table.kernels.size() + 1) {
      error = path + ": a row of " + std::to_string(row.size()) + " words: " + line;
      return false;
    }
    table.inputs.push_back(row[0]);
    for (std::size_t k = 0; k < table.kernels.size(); ++k) table.outputs[k].push_back(row[k + 1]);
  }
  if (!header) error = path + ": no header";
  if (header && table.digests.size() != table.kernels.size()) {
    error = path + ": not one digest per kernel";
    return false;
  }
  return header;
}

inline void write_own_bits(std::FILE* out, const OwnBitsTable& table, const std::string& comment) {
  std::fprintf(out, "%s", comment.c_str());
  std::fprintf(out, "input");
  for (const std::string& k : table.kernels) std::fprintf(out, " %s", k.c_str());
  std::fprintf(out, "\ndigest");
  for (uint64_t d : table.digests)
    std::fprintf(out, " %016llx", static_cast<unsigned long long>(d));
  std::fprintf(out, "\n");
  for (std::size_t i = 0; i < table.inputs.size(); ++i) {
    std::fprintf(out, "%08x", table.inputs[i]);
    for (const std::vector<uint32_t>& column : table.outputs) std::fprintf(out, " %08x", column[i]);
    std::fprintf(out, "\n");
  }
}

}  // namespace swath::test

// Runs any kernel of one read array and one written array (the same one for an in-place
// kernel), or a generator, on element values given as raw bits: each value is an element's
// bits zero-extended to 64, whatever the element type the kernel table names. Parameters are
// given in table order, as 32-bit patterns (P(1.5f), P(-7)) cut to their field's size.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "swath/engine.h"

namespace swath::test {

inline uint32_t P(float x) { return bits_of(x); }
inline uint32_t P(int32_t x) { return static_cast<uint32_t>(x); }

struct TypedRun {
  const KernelInfo& kernel;
  std::vector<uint32_t> params;

  const ArrayInfo* read_array() const {
    for (const ArrayInfo& a : kernel.arrays)
      if (a.read()) return &a;
    return nullptr;
  }
  const ArrayInfo& written_array() const {
    for (const ArrayInfo& a : kernel.arrays)
      if (a.written()) return a;
    ADD_FAILURE() << kernel.name << " writes no array";
    return kernel.arrays[0];
  }

  // The job record with its parameters set and its array addresses null.
  std::vector<std::byte> record() const {
    std::vector<std::byte> job(kernel.jobSize);
    EXPECT_EQ(params.size(), kernel.params.size()) << kernel.name;
    for (std::size_t k = 0; k < params.size() && k < kernel.params.size(); ++k) {
      const ParamInfo& p = kernel.params[k];
      const bool byte = p.type == ParamType::u8 || p.type == ParamType::b8;
      std::memcpy(job.data() + p.offset, &params[k], byte ? 1 : 4);
    }
    return job;
  }

  // The written array's elements after one job over `in` (or over `length` indices for a
  // generator), with ranges of `rangeSize` on the variant's engine.
  std::vector<uint64_t> run(const Variant& v, const std::vector<uint64_t>& in, int64_t length,
                            int32_t rangeSize) const {
    return run(*v.engine, nullptr, v.label, in, length, rangeSize);
  }
  // The same through `entry` when it is not null (an entry of a separately bound image).
  std::vector<uint64_t> run(Engine& engine, KernelEntry entry, const std::string& label,
                            const std::vector<uint64_t>& in, int64_t length,
                            int32_t rangeSize) const {
    const ArrayInfo* input = read_array();
    const ArrayInfo& output = written_array();
    const std::size_t inSize = input ? elem_type_size(input->type) : 0;
    const std::size_t outSize = elem_type_size(output.type);
    if (input) length = static_cast<int64_t>(in.size());
    const auto n = static_cast<std::size_t>(length);
    std::vector<std::byte> inBytes(n * inSize + 64);
    std::vector<std::byte> outBytes(n * outSize + 64, std::byte{0xA5});
    for (std::size_t i = 0; input && i < n; ++i) std::memcpy(&inBytes[i * inSize], &in[i], inSize);
    // An array both read and written is the output array, filled with the input.
    if (input == &output) outBytes = inBytes;

    std::vector<std::byte> job = record();
    const auto put_address = [&](const ArrayInfo& a, void* p) {
      std::memcpy(job.data() + a.offset, &p, sizeof p);
    };
    if (input) put_address(*input, inBytes.data());
    put_address(output, outBytes.data());

    const RunOptions options{.rangeSize = rangeSize};
    const JobResult r = entry ? engine.run_entry(entry, kernel, job.data(), length, options)
                              : engine.run(kernel, job.data(), length, options);
    EXPECT_TRUE(r.ok()) << kernel.name << " on " << label << ": " << r.describe();
    std::vector<uint64_t> out(n, 0);
    for (std::size_t i = 0; i < n; ++i) std::memcpy(&out[i], &outBytes[i * outSize], outSize);
    return out;
  }
};

inline const KernelInfo& kernel_named(const char* name) {
  const KernelInfo* k = find_kernel(name);
  if (k == nullptr) {
    ADD_FAILURE() << "no kernel " << name;
    return kernel_table()[0];
  }
  return *k;
}

// "0x7FC00001" at the element's width.
inline std::string hex_of(uint64_t bits, std::size_t size) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (std::size_t d = size * 2; d-- > 0;) text += kDigits[(bits >> (4 * d)) & 0xf];
  return text;
}

}  // namespace swath::test

// Runs any kernel of one read array and one written array (the same one for an in-place
// kernel), or a generator, on element values given as raw bits: each value is an element's
// bits zero-extended to 64, whatever the element type the kernel table names. Parameters are
// given in table order, as 32-bit patterns (P(1.5f), P(-7)) cut to their field's size.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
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

    std::vector<std::byte> record(kernel.jobSize);
    const auto put_address = [&](const ArrayInfo& a, void* p) {
      std::memcpy(record.data() + a.offset, &p, sizeof p);
    };
    if (input) put_address(*input, inBytes.data());
    put_address(output, outBytes.data());
    EXPECT_EQ(params.size(), kernel.params.size()) << kernel.name;
    for (std::size_t k = 0; k < params.size() && k < kernel.params.size(); ++k) {
      const ParamInfo& p = kernel.params[k];
      const bool byte = p.type == ParamType::u8 || p.type == ParamType::b8;
      std::memcpy(record.data() + p.offset, &params[k], byte ? 1 : 4);
    }

    const RunOptions options{.rangeSize = rangeSize};
    const JobResult r = entry ? engine.run_entry(entry, kernel, record.data(), length, options)
                              : engine.run(kernel, record.data(), length, options);
    EXPECT_TRUE(r.ok()) << kernel.name << " on " << label << ": " << r.describe();
    std::vector<uint64_t> out(n, 0);
    for (std::size_t i = 0; i < n; ++i) std::memcpy(&out[i], &outBytes[i * outSize], outSize);
    return out;
  }
};

// The fixture of a suite run once per library variant (instantiate with Values(0, 1, 2)).
class VariantSuite : public ::testing::TestWithParam<int> {
 protected:
  const Variant& variant() { return library_variants().at(static_cast<std::size_t>(GetParam())); }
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

// One input value and the output it must give; for a generator, `in` is the element index.
struct Case {
  uint64_t in;
  uint64_t out;
  bool anyNaN = false;  // a float result that must be a NaN, sign and payload free
};

struct CaseTable {
  const char* kernel;
  std::vector<uint32_t> params;
  std::vector<Case> cases;
};

// Every case of the table on one variant. A map kernel gets each case repeated at many
// positions, so that it passes through the unrolled blocks, the single vectors and the
// one-at-a-time tail; a generator runs over every index up to the largest.
inline void expect_cases(const Variant& v, const CaseTable& table) {
  const TypedRun run{kernel_named(table.kernel), table.params};
  const std::size_t outSize = elem_type_size(run.written_array().type);
  const bool generator = run.read_array() == nullptr;
  const std::size_t inSize = generator ? 0 : elem_type_size(run.read_array()->type);
  const std::size_t size = table.cases.size();
  std::vector<uint64_t> in;
  std::vector<const Case*> which;
  int64_t length = 0;
  if (generator) {
    for (const Case& c : table.cases) length = std::max(length, static_cast<int64_t>(c.in) + 1);
  } else {
    for (std::size_t j = 0; in.size() < 300 || j < size; ++j) {
      const Case& c = table.cases[(j + j / size) % size];
      in.push_back(c.in);
      which.push_back(&c);
    }
  }
  const std::vector<uint64_t> out = run.run(v, in, length, 150);
  int failures = 0;
  const auto check = [&](std::size_t i, const Case& c) {
    const uint64_t got = out[i];
    const bool nan = outSize == 4 && is_nan_bits(static_cast<uint32_t>(got));
    if (got == c.out || (c.anyNaN && nan) || failures >= 10) return;
    ++failures;
    ADD_FAILURE() << table.kernel << " on " << v.label << ", index " << i << ": input "
                  << (generator ? std::to_string(c.in) : hex_of(c.in, inSize)) << " gave "
                  << hex_of(got, outSize) << ", expected "
                  << (c.anyNaN ? std::string("a NaN") : hex_of(c.out, outSize));
  };
  if (generator) {
    for (const Case& c : table.cases) check(static_cast<std::size_t>(c.in), c);
  } else {
    for (std::size_t i = 0; i < in.size(); ++i) check(i, *which[i]);
  }
}

}  // namespace swath::test

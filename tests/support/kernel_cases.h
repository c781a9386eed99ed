// Case tables for any kernel of one read array and one written array, or a generator: each case
// is an input element and what its output element must be, as raw bits zero-extended to 64
// whatever the element types the kernel table names. A table runs on one library variant, and
// every float result of a kernel whose class allows more than one result (SLEEF, ULP, steps) is
// also judged by that class. The kernel's reference steps in accuracy/ are held to the same
// cases.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "accuracy/kernel_reference.h"
#include "support/accuracy_class.h"
#include "support/test_support.h"
#include "support/typed_run.h"
#include "swath/engine.h"

namespace swath::test {

enum class Want {
  bits,   // exactly `out`
  nan,    // a float NaN, sign and payload free
  near,   // a float within 1e-6 relative of `out` (a value quoted to about seven digits)
  class_  // only what the kernel's class demands
};

// One input value and the output it must give; for a generator, `in` is the element index.
struct Case {
  uint64_t in;
  uint64_t out = 0;
  Want want = Want::bits;
};

inline const float kInf = std::numeric_limits<float>::infinity();
inline const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Float cases.
inline Case bits(uint32_t in, uint32_t out) { return {in, out}; }
inline Case exactly(float in, float out) { return {bits_of(in), bits_of(out)}; }
inline Case about(float in, float out) { return {bits_of(in), bits_of(out), Want::near}; }
inline Case a_nan(float in) { return {bits_of(in), 0, Want::nan}; }
inline Case in_class(uint32_t in) { return {in, 0, Want::class_}; }

// The parameters of `kernel` from its float fields given in order. A field it lacks is given as
// 0 in a case table, and is ignored where one parameter set serves several kernels.
inline std::vector<uint32_t> float_params(const char* kernel, float p0, float p1,
                                          bool lackingGivenAsZero = true) {
  const KernelInfo& k = kernel_named(kernel);
  const float given[] = {p0, p1};
  std::vector<uint32_t> params;
  for (std::size_t i = 0; i < 2; ++i) {
    if (i < k.params.size()) {
      EXPECT_EQ(k.params[i].type, ParamType::f32) << kernel << " parameter " << i;
      params.push_back(P(given[i]));
    } else if (lackingGivenAsZero) {
      EXPECT_EQ(bits_of(given[i]), 0u) << kernel << " has no parameter " << i;
    }
  }
  return params;
}

struct CaseTable {
  const char* kernel;
  std::vector<uint32_t> params;  // in table order, as 32-bit patterns (see P)
  std::vector<Case> cases;

  CaseTable(const char* k, std::vector<uint32_t> p, std::vector<Case> c)
      : kernel(k), params(std::move(p)), cases(std::move(c)) {}
  // A float kernel with up to two float fields.
  CaseTable(const char* k, float p0, float p1, std::vector<Case> c)
      : kernel(k), params(float_params(k, p0, p1)), cases(std::move(c)) {}
};

// Whether the kernel reads and writes floats, so that its class can judge each result.
inline bool float_to_float(const TypedRun& run) {
  return run.read_array() && run.read_array()->type == ElemType::f32 &&
         run.written_array().type == ElemType::f32;
}

// An element's bits for a failure message: the value too for a float.
inline std::string describe_element(uint64_t bits, ElemType type) {
  if (type == ElemType::f32) return describe_bits(static_cast<uint32_t>(bits));
  return hex_of(bits, elem_type_size(type));
}

inline bool meets(const Case& c, uint64_t y, ElemType type) {
  const bool isFloat = type == ElemType::f32;
  switch (c.want) {
    case Want::bits:
      return y == c.out;
    case Want::nan:
      return isFloat && is_nan_bits(static_cast<uint32_t>(y));
    case Want::near: {
      const double want = float_of(static_cast<uint32_t>(c.out));
      return isFloat &&
             std::fabs(double{float_of(static_cast<uint32_t>(y))} - want) <= 1e-6 * std::fabs(want);
    }
    case Want::class_:
      return true;
  }
  return false;
}

// The documented cases hold for the kernel's reference in accuracy/ too (its steps with
// correctly rounded SLEEF values), so a reference that strays from the definition fails here
// as well as in the matrix. Rows judged by their true function are left to their class.
inline void expect_reference_meets_cases(const TypedRun& run, const CaseTable& table,
                                         const std::string& params) {
  const KernelReference* reference = reference_for(table.kernel);
  ASSERT_NE(reference, nullptr) << table.kernel << " has no reference in accuracy/";
  if (reference->steps == nullptr) return;
  const ElemType outType = run.written_array().type;
  const std::size_t outSize = elem_type_size(outType);
  const bool generator = run.read_array() == nullptr;
  const std::vector<std::byte> record = run.record();
  for (const Case& c : table.cases) {
    const uint64_t in = c.in;
    uint64_t out = 0;
    reference->steps(record.data(), generator ? static_cast<int32_t>(c.in) : 0, &in, &out,
                     correctly_rounded_values());
    if (outSize < 8) out &= (uint64_t{1} << (8 * outSize)) - 1;
    EXPECT_TRUE(meets(c, out, outType))
        << "the reference of " << table.kernel << "(" << params << "): input "
        << (generator ? std::to_string(c.in) : describe_element(c.in, run.read_array()->type))
        << " gave " << describe_element(out, outType) << ", the case wants "
        << describe_element(c.out, outType);
  }
}

// Every case of the table on one variant, at most ten failures reported per pass. A map kernel
// gets each case repeated at many positions, so that it passes through the unrolled blocks, the
// single vectors and the last elements of a range, once in ranges of 150 elements and once with
// every element alone in its range; a generator runs over every index up to the largest.
inline void expect_cases(const Variant& v, const CaseTable& table) {
  const TypedRun run{kernel_named(table.kernel), table.params};
  const ElemType outType = run.written_array().type;
  const bool generator = run.read_array() == nullptr;
  const ElemType inType = generator ? ElemType::i32 : run.read_array()->type;
  const bool byClass = float_to_float(run);
  const std::vector<std::byte> record = run.record();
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
  std::string params;
  for (uint32_t p : table.params) params += (params.empty() ? "" : ", ") + hex_of(p, 4);
  expect_reference_meets_cases(run, table, params);
  for (int32_t rangeSize : {150, 1}) {
    if (generator && rangeSize == 1) continue;
    const std::vector<uint64_t> out = run.run(v, in, length, rangeSize);
    int failures = 0;
    const auto check = [&](std::size_t i, const Case& c) {
      const uint64_t got = out[i];
      const std::string wrong =
          byClass ? outside_class(run.kernel, record.data(), float_of(static_cast<uint32_t>(c.in)),
                                  float_of(static_cast<uint32_t>(got)))
                  : std::string();
      if ((meets(c, got, outType) && wrong.empty()) || failures >= 10) return;
      ++failures;
      ADD_FAILURE() << table.kernel << "(" << params << ") on " << v.label << ", ranges of "
                    << rangeSize << ", index " << i << ": input "
                    << (generator ? std::to_string(c.in) : describe_element(c.in, inType))
                    << " gave " << describe_element(got, outType) << ", expected "
                    << (c.want == Want::nan      ? std::string("a NaN")
                        : c.want == Want::class_ ? std::string("its class")
                        : c.want == Want::near   ? "about " + describe_element(c.out, outType)
                                                 : describe_element(c.out, outType))
                    << (wrong.empty() ? "" : "; " + wrong);
    };
    if (generator) {
      for (const Case& c : table.cases) check(static_cast<std::size_t>(c.in), c);
    } else {
      for (std::size_t i = 0; i < in.size(); ++i) check(i, *which[i]);
    }
  }
}

// Runs `kernel` over `in` with ranges of `rangeSize` and compares each element with
// `reference` of its input (bits in, bits out; float NaNs as NaNs); at most ten failures
// reported.
template <class Reference>
void expect_reference(const Variant& v, const char* kernel, std::vector<uint32_t> params,
                      const std::vector<uint64_t>& in, Reference reference,
                      int32_t rangeSize = 4099) {
  const TypedRun run{kernel_named(kernel), std::move(params)};
  const ElemType inType = run.read_array() ? run.read_array()->type : ElemType::i32;
  const ElemType outType = run.written_array().type;
  const std::vector<uint64_t> out = run.run(v, in, 0, rangeSize);
  int failures = 0;
  for (std::size_t i = 0; i < in.size() && failures < 10; ++i) {
    const uint64_t expected = reference(in[i]);
    const bool bothNaN = outType == ElemType::f32 && is_nan_bits(static_cast<uint32_t>(expected)) &&
                         is_nan_bits(static_cast<uint32_t>(out[i]));
    if (out[i] == expected || bothNaN) continue;
    ++failures;
    ADD_FAILURE() << kernel << " on " << v.label << ": input " << describe_element(in[i], inType)
                  << " gave " << describe_element(out[i], outType) << ", expected "
                  << describe_element(expected, outType);
  }
}

// Every input of `in` (float bits) through the float kernel `kernel` with ranges of
// `rangeSize`, judged by its class alone; at most ten failures reported. p0 and p1 are its float
// fields, where it has them.
inline void check_class(const Variant& v, const char* kernel, float p0, float p1,
                        const std::vector<uint32_t>& in, int32_t rangeSize = 1000) {
  const TypedRun run{kernel_named(kernel), float_params(kernel, p0, p1, false)};
  ASSERT_TRUE(float_to_float(run)) << kernel;
  ASSERT_NE(run.kernel.accuracy.cls, AccuracyClass::exact) << kernel << " has no class to judge by";
  const std::vector<std::byte> record = run.record();
  const std::vector<uint64_t> out =
      run.run(v, std::vector<uint64_t>(in.begin(), in.end()), 0, rangeSize);
  int failures = 0;
  for (std::size_t i = 0; i < in.size() && failures < 10; ++i) {
    const uint32_t y = static_cast<uint32_t>(out[i]);
    const std::string wrong =
        outside_class(run.kernel, record.data(), float_of(in[i]), float_of(y));
    if (wrong.empty()) continue;
    ++failures;
    ADD_FAILURE() << kernel << " on " << v.label << ", ranges of " << rangeSize << ", index " << i
                  << ": input " << describe_bits(in[i]) << " gave " << describe_bits(y) << ": "
                  << wrong;
  }
}

inline void check_class(const Variant& v, const char* kernel, float p0, float p1,
                        const std::vector<float>& in, int32_t rangeSize = 1000) {
  std::vector<uint32_t> bits(in.size());
  std::transform(in.begin(), in.end(), bits.begin(), [](float x) { return bits_of(x); });
  check_class(v, kernel, p0, p1, bits, rangeSize);
}

}  // namespace swath::test

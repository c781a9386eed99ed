// ONNX's node-test vectors for the operators the integer, conversion, predicate and sequence
// kernels implement, compared bit for bit on every library variant. ONNX's bool outputs are
// bytes holding 0 or 1, compared with the kernels' 0/1 int32 values. Range's start and delta
// are the tests' one-element inputs; its length is the output's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/onnx_vectors.h"
#include "support/test_support.h"
#include "support/typed_run.h"
#include "swath/engine.h"

namespace swath {
namespace {

using test::P;
using test::read_elements;

struct OnnxCase {
  const char* test;
  const char* kernel;
  std::vector<uint32_t> params;
  std::size_t outputSize;  // bytes per element of ONNX's output file
};

// QuantizeLinear and DequantizeLinear with the tests' scale 2 and zero point 128.
const OnnxCase kCases[] = {
    {"test_bitwise_not_2d", "BitwiseNotIntKernel", {}, 4},
    {"test_cast_FLOAT16_to_FLOAT", "CastHalfToFloatKernel", {}, 4},
    {"test_cast_FLOAT16_to_FLOAT", "CastHalfToFloatFlushDenormalsKernel", {}, 4},
    {"test_quantizelinear", "QuantizeToUInt8Kernel", {P(2.0f), P(128)}, 1},
    {"test_dequantizelinear", "DequantizeUInt8Kernel", {P(2.0f), 128}, 4},
    {"test_isnan", "IsNaNKernel", {}, 1},
    {"test_isinf", "IsInfKernel", {1, 1}, 1},
    {"test_isinf_negative", "IsInfKernel", {1, 0}, 1},
    {"test_isinf_positive", "IsInfKernel", {0, 1}, 1},
    {"test_range_float_type_positive_delta", "RangeKernel", {P(1.0f), P(2.0f)}, 4},
    {"test_range_int32_type_negative_delta", "RangeIntKernel", {P(10), P(-3)}, 4},
};

TEST(OnnxConformance, IntegerConversionAndSequenceVectorsMatchBitForBit) {
  for (const test::Variant& v : test::library_variants()) {
    if (!v.available) continue;
    for (const OnnxCase& c : kCases) {
      SCOPED_TRACE(std::string(c.test) + " through " + c.kernel + " on " + v.label);
      const std::string dir = test::onnx_test_dir(c.test);
      const test::TypedRun run{test::kernel_named(c.kernel), c.params};
      const std::vector<uint64_t> expected = read_elements(dir + "output_0.bin", c.outputSize);
      ASSERT_FALSE(expected.empty());
      const ArrayInfo* input = run.read_array();
      const std::vector<uint64_t> in =
          input ? read_elements(dir + "input_0.bin", elem_type_size(input->type))
                : std::vector<uint64_t>{};
      const std::vector<uint64_t> out = run.run(v, in, static_cast<int64_t>(expected.size()), 5);
      EXPECT_EQ(out, expected);
    }
  }
}

}  // namespace
}  // namespace swath

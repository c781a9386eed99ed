// The engine's kernel table: each row describes its job record (arrays, parameters, extra host
// function), and a kernel is found by its name, its name's stem or its identifier, in any case.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string_view>

#include "swath/engine.h"

namespace swath::test {
namespace {

// Checks each row by itself first, then a few chosen kernels against their real record types. The
// string views in the sets point into the table's own text, and a repeated identifier or name
// would collapse into one entry, leaving its set smaller than the table.
TEST(KernelTable, RowsDescribeTheirRecords) {
  auto table = swath::kernel_table();
  ASSERT_FALSE(table.empty());
  std::set<std::string_view> ids, names;
  for (const swath::KernelInfo& k : table) {
    EXPECT_EQ(k.id.size(), 32u);
    EXPECT_EQ(k.id.find_first_not_of("0123456789abcdef"), std::string_view::npos) << k.id;
    EXPECT_TRUE(k.name.ends_with("Kernel")) << k.name;
    ids.insert(k.id);
    names.insert(k.name);
    // A checked array takes a whole CheckedBuffer in the record, a plain one an 8-byte pointer,
    // and either must end inside the record. A plain field at offset 8, for instance, needs a
    // jobSize of at least 16.
    for (const swath::ArrayInfo& a : k.arrays)
      EXPECT_LE(a.offset + (a.checked ? sizeof(swath::CheckedBuffer) : 8), k.jobSize) << k.name;
  }
  EXPECT_EQ(ids.size(), table.size());
  EXPECT_EQ(names.size(), table.size());

  const swath::KernelInfo* sqrt = swath::find_kernel("SqrtKernel");
  ASSERT_NE(sqrt, nullptr);
  EXPECT_EQ(sqrt->id, "75df542131718b11cca2815b407f6804");
  EXPECT_EQ(sqrt->family, "arith");
  EXPECT_EQ(sqrt->job, "UnaryF32Job");
  EXPECT_EQ(sqrt->jobSize, sizeof(swath::UnaryF32Job));
  // ASSERT rather than EXPECT, since the lines below index element 1.
  ASSERT_EQ(sqrt->arrays.size(), 2u);
  EXPECT_EQ(sqrt->arrays[1].name, "output");
  EXPECT_EQ(sqrt->arrays[1].offset, offsetof(swath::UnaryF32Job, output));
  EXPECT_TRUE(sqrt->params.empty());

  const swath::KernelInfo* isInf = swath::find_kernel("IsInfKernel");
  ASSERT_EQ(isInf->params.size(), 2u);
  EXPECT_EQ(isInf->params[1].name, "detectPositive");
  EXPECT_EQ(isInf->params[1].type, swath::ParamType::b8);
  // An odd offset works only because a b8 parameter needs no alignment beyond one byte.
  EXPECT_EQ(isInf->params[1].offset, 17u);
  EXPECT_EQ(isInf->output, swath::ElemType::i32);

  const swath::KernelInfo* dequant = swath::find_kernel("DequantizeUInt8Kernel");
  EXPECT_EQ(dequant->params[1].type, swath::ParamType::u8);
  EXPECT_EQ(dequant->params[1].offset, 20u);

  // This kernel mixes plain and checked arrays, so both branches of the size check above apply to
  // its row.
  const swath::KernelInfo* unpack = swath::find_kernel("UnpackUInt32ToFloatPairKernel");
  ASSERT_EQ(unpack->arrays.size(), 3u);
  EXPECT_FALSE(unpack->arrays[0].checked);
  EXPECT_TRUE(unpack->arrays[2].checked);
  EXPECT_EQ(unpack->arrays[2].offset, offsetof(swath::UnpackJob, highOutput));
  EXPECT_EQ(unpack->extra, swath::ExtraHost::check_write);

  const swath::KernelInfo* range = swath::find_kernel("RangeKernel");
  EXPECT_EQ(range->input, swath::ElemType::none);
  EXPECT_EQ(range->arrays.size(), 1u);
  EXPECT_EQ(swath::find_kernel("CastHalfToFloatKernel")->extra, swath::ExtraHost::half_to_float);
}

// A stem has to match as a whole, not as a prefix: "Neg" must not land on NegIntKernel, and
// "Sqrtt" finds nothing. The bare suffix "Kernel" and the empty string are unknown too.
TEST(KernelTable, FindsByNameStemOrId) {
  struct Case {
    const char* query;
    const char* expected;  // nullptr: unknown
  } cases[] = {
      {"SqrtKernel", "SqrtKernel"},
      {"sqrtkernel", "SqrtKernel"},
      {"Sqrt", "SqrtKernel"},
      {"SQRT", "SqrtKernel"},
      {"75df542131718b11cca2815b407f6804", "SqrtKernel"},
      {"75DF542131718B11CCA2815B407F6804", "SqrtKernel"},
      {"Neg", "NegKernel"},
      {"NegInt", "NegIntKernel"},
      {"Sqrtt", nullptr},
      {"Kernel", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const swath::KernelInfo* k = swath::find_kernel(c.query);
    if (!c.expected) {
      EXPECT_EQ(k, nullptr) << c.query;
    } else {
      // Ends the whole test at the first missing kernel, because the next line dereferences k.
      ASSERT_NE(k, nullptr) << c.query;
      EXPECT_EQ(k->name, c.expected) << c.query;
    }
  }
}

}  // namespace
}  // namespace swath::test

// The command's view of the element types: NaN detection, float values and integer values
// decoded from the bits of every type, against values worked out by hand.
#include "element_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace swath::tools {
namespace {

// Tables of bit patterns go through is_nan_bits, float_value and integer_value, each given an
// ElemType and the raw bits in a uint64_t. The NaN rows sit on the boundary: an all-ones exponent
// with a zero fraction is infinity (f16 0x7c00), and the next pattern is already a NaN (0x7c01).
// Integer rows reuse NaN patterns, since the type and not the bits must decide.
TEST(ElementTypes, TellNaNsFromInfinitiesInEveryFloatFormat) {
  struct Case {
    ElemType type;
    uint64_t bits;
    bool nan;
  } cases[] = {
      {ElemType::f16, 0x7c00, false},
      {ElemType::f16, 0x7c01, true},
      {ElemType::f16, 0xfe00, true},
      {ElemType::f16, 0x7bff, false},
      {ElemType::f32, 0x7f800000, false},
      {ElemType::f32, 0xff800001, true},
      {ElemType::f32, 0x7fc00000, true},
      {ElemType::f64, 0x7ff0000000000000, false},
      {ElemType::f64, 0xfff0000000000001, true},
      {ElemType::f64, 0x7fefffffffffffff, false},
      {ElemType::i32, 0x7fc00000, false},
      {ElemType::u16, 0xffff, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_nan_bits(c.type, c.bits), c.nan) << elem_type_name(c.type) << " " << c.bits;
}

TEST(ElementTypes, DecodeFloatValuesOfEveryFormat) {
  struct Case {
    ElemType type;
    uint64_t bits;
    double value;
  } cases[] = {
      {ElemType::f16, 0x3c00, 1.0},
      {ElemType::f16, 0xc000, -2.0},
      {ElemType::f16, 0x7bff, 65504.0},
      {ElemType::f16, 0x0001, 0x1p-24},
      {ElemType::f16, 0x8000, -0.0},
      {ElemType::f16, 0xfc00, -INFINITY},
      {ElemType::f32, 0x40490fdb, 3.1415927410125732},
      {ElemType::f32, 0x00000001, 0x1p-149},
      {ElemType::f32, 0x7f7fffff, 0x1.fffffep127},
      {ElemType::f64, 0x3ff8000000000000, 1.5},
      {ElemType::f64, 0x0000000000000001, 0x1p-1074},
  };
  for (const Case& c : cases) {
    const double v = float_value(c.type, c.bits);
    // A double holds every f16 and f32 value exactly, so no tolerance is needed: f16 0x0001 is
    // exactly 2^-24.
    EXPECT_EQ(v, c.value) << elem_type_name(c.type) << " " << std::hex << c.bits;
    // -0.0 compares equal to 0.0, so only this check shows that f16 0x8000 kept its sign.
    EXPECT_EQ(std::signbit(v), std::signbit(c.value));
  }
  // Kept out of the table because a NaN compares unequal even to itself.
  EXPECT_TRUE(std::isnan(float_value(ElemType::f16, 0x7e00)));
}

TEST(ElementTypes, SignExtendOnlyTheSignedIntegers) {
  EXPECT_EQ(integer_value(ElemType::i8, 0xff), -1);
  EXPECT_EQ(integer_value(ElemType::u8, 0xff), 255);
  EXPECT_EQ(integer_value(ElemType::i16, 0x8000), -32768);
  EXPECT_EQ(integer_value(ElemType::u16, 0x8000), 32768);
  EXPECT_EQ(integer_value(ElemType::i32, 0x80000000u), INT32_MIN);
  // The same bits as the i32 line above, here 2147483648, so the result must be wider than 32
  // bits.
  EXPECT_EQ(integer_value(ElemType::u32, 0x80000000u), 0x80000000ll);
  EXPECT_EQ(integer_value(ElemType::i64, ~uint64_t{0}), -1);
  EXPECT_EQ(integer_value(ElemType::b8, 1), 1);
}

}  // namespace
}  // namespace swath::tools

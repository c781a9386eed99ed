// The 32-bit integer and logical kernels on every library variant: the wrap-around cases of
// each operation, and every kernel against 32-bit unsigned arithmetic evaluated here.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/kernel_cases.h"
#include "support/test_support.h"
#include "support/typed_run.h"
#include "swath/engine.h"

namespace swath {
namespace {

using test::Case;
using test::P;

// An int32 element's bits.
uint64_t I(int32_t x) { return static_cast<uint32_t>(x); }
// Both sides go through I, which zero-extends: -1 is held as 0xffffffff with the upper 32 bits of
// the uint64_t clear.
Case C(int32_t in, int32_t out) { return {I(in), I(out)}; }

// Built on the first call and then shared by reference. A kernel with parameters has one entry per
// parameter pair. Expected values are the true result modulo 2^32, read as signed: 46341 * 46341
// is 2147488281, and less 4294967296 that gives -2147479015, while 46340 is the largest input
// whose square still fits.
const std::vector<test::CaseTable>& tables() {
  static const std::vector<test::CaseTable> t = {
      {"BitwiseNotIntKernel",
       {},
       {C(0, -1), C(-1, 0), C(5, -6), C(INT32_MIN, INT32_MAX), C(INT32_MAX, INT32_MIN)}},
      {"NegIntKernel",
       {},
       {C(5, -5), C(0, 0), C(INT32_MIN, INT32_MIN), C(INT32_MAX, -INT32_MAX), C(-1, 1)}},
      {"AbsIntKernel",
       {},
       {C(-5, 5), C(INT32_MAX, INT32_MAX), C(INT32_MIN, INT32_MIN), C(-INT32_MAX, INT32_MAX),
        C(0, 0)}},
      {"SquareIntKernel",
       {},
       {C(-3, 9), C(46340, 2147395600), C(46341, -2147479015), C(65536, 0), C(-46341, -2147479015),
        C(INT32_MIN, 0), C(INT32_MAX, 1)}},
      {"SignIntKernel",
       {},
       {C(7, 1), C(-7, -1), C(0, 0), C(INT32_MIN, -1), C(INT32_MAX, 1), C(1, 1), C(-1, -1)}},
      {"LogicalNotIntKernel",
       {},
       {C(0, 1), C(1, 0), C(-1, 0), C(2, 0), C(INT32_MIN, 0), C(256, 0)}},
      {"AffineIntKernel", {P(3), P(-2)}, {C(5, 13), C(0, -2), C(INT32_MAX, 2147483643)}},
      {"AffineIntKernel", {P(2), P(1)}, {C(1073741824, -2147483647), C(-1073741825, INT32_MAX)}},
      {"AffineIntKernel", {P(65536), P(7)}, {C(65536, 7), C(1, 65543)}},
      {"AffineIntKernel", {P(0), P(-9)}, {C(0, -9), C(INT32_MIN, -9), C(12345, -9)}},
      // The product wraps before beta is added, and the sum wraps again.
      {"AffineIntKernel", {P(-1), P(INT32_MAX)}, {C(INT32_MIN, -1), C(-1, INT32_MIN)}},
  };
  return t;
}

class IntegerKernels : public test::VariantSuite {};

TEST_P(IntegerKernels, CaseTables) {
  for (const test::CaseTable& table : tables()) test::expect_cases(variant(), table);
}

// Random inputs and parameters, against the same operations on uint32_t evaluated here.
TEST_P(IntegerKernels, MatchWrappingReference) {
  const test::Variant& v = variant();
  test::Rng rng(8);
  std::vector<uint64_t> in(5000);
  // The shift count stays within 0 to 31, so it is defined for 32 bits; a count of 31 leaves only
  // 0 or 1. Unshifted draws would seldom be small.
  for (uint64_t& x : in) x = rng.next32() >> (rng.next32() % 32);  // every magnitude
  // Small negative values hardly occur above, so every seventh element is negated. The cast drops
  // the upper half of the 64-bit negation: 5 becomes 0xfffffffb, the bits of -5.
  for (std::size_t i = 0; i < in.size(); i += 7) in[i] = static_cast<uint32_t>(-in[i]);
  const uint32_t alpha = rng.next32(), beta = rng.next32();
  // The references work on uint32_t because unsigned overflow wraps by definition, while signed
  // overflow is undefined. For INT32_MIN, 0u - 0x80000000 is 0x80000000 again, so its negation and
  // absolute value are itself. The lambdas capture nothing, which lets them convert to the plain
  // function pointer.
  const struct {
    const char* kernel;
    uint32_t (*reference)(uint32_t x, uint32_t alpha, uint32_t beta);
  } kernels[] = {
      {"BitwiseNotIntKernel", [](uint32_t x, uint32_t, uint32_t) { return ~x; }},
      {"NegIntKernel", [](uint32_t x, uint32_t, uint32_t) { return 0u - x; }},
      {"AbsIntKernel", [](uint32_t x, uint32_t, uint32_t) { return x >> 31 ? 0u - x : x; }},
      {"SquareIntKernel", [](uint32_t x, uint32_t, uint32_t) { return x * x; }},
      {"SignIntKernel",
       [](uint32_t x, uint32_t, uint32_t) { return x == 0    ? 0u
                                                   : x >> 31 ? ~0u
                                                             : 1u; }},
      {"LogicalNotIntKernel", [](uint32_t x, uint32_t, uint32_t) { return x == 0 ? 1u : 0u; }},
      {"AffineIntKernel", [](uint32_t x, uint32_t a, uint32_t b) { return x * a + b; }},
  };
  for (const auto& k : kernels) {
    const KernelInfo& info = test::kernel_named(k.kernel);
    // Alpha and beta are passed, in that order, only to a kernel that declares parameters; the
    // other references ignore them.
    test::expect_reference(
        v, k.kernel,
        info.params.empty() ? std::vector<uint32_t>{} : std::vector<uint32_t>{alpha, beta}, in,
        [&](uint64_t x) -> uint64_t { return k.reference(static_cast<uint32_t>(x), alpha, beta); },
        1000);
  }
}

// A TEST_P body runs only through an instantiation, here once per library variant index.
INSTANTIATE_TEST_SUITE_P(Variants, IntegerKernels, test::variant_indices(),
                         test::variant_test_name);

}  // namespace
}  // namespace swath

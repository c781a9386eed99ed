// 32-bit integer and logical kernels. Arithmetic wraps modulo 2^32 on every path: the int32
// lanes compute on unsigned values (scalar) or with the wrapping vector instructions.
#pragma once

#include <cstdint>

#include "kernels/op_shapes.h"
#include "kernels/simd/scalar.h"
#include "swath/abi.h"

namespace swath {
namespace {

struct BitwiseNotIntKernel : MapOp<UnaryI32Job, Types<int32_t>, Types<int32_t>> {
  template <class I>
  static I apply(const Job&, I x) {
    return ~x;
  }
};

// -2147483648 gives itself.
struct NegIntKernel : MapOp<UnaryI32Job, Types<int32_t>, Types<int32_t>> {
  template <class I>
  static I apply(const Job&, I x) {
    return I(0) - x;
  }
};

// -2147483648 gives itself, not 2147483647.
struct AbsIntKernel : MapOp<UnaryI32Job, Types<int32_t>, Types<int32_t>> {
  template <class I>
  static I apply(const Job&, I x) {
    return select(x < I(0), I(0) - x, x);
  }
};

// The low 32 bits of x * x.
struct SquareIntKernel : MapOp<UnaryI32Job, Types<int32_t>, Types<int32_t>> {
  template <class I>
  static I apply(const Job&, I x) {
    return x * x;
  }
};

struct SignIntKernel : MapOp<UnaryI32Job, Types<int32_t>, Types<int32_t>> {
  template <class I>
  static I apply(const Job&, I x) {
    return select(x > I(0), I(1), select(x < I(0), I(-1), I(0)));
  }
};

// Zero is false, every other pattern true; the result is 1 or 0.
struct LogicalNotIntKernel : MapOp<UnaryI32Job, Types<int32_t>, Types<int32_t>> {
  template <class I>
  static I apply(const Job&, I x) {
    return select(x == I(0), I(1), I(0));
  }
};

// The low 32 bits of x * alpha, then beta added, wrapping again.
struct AffineIntKernel : MapOp<AffineI32Job, Types<int32_t>, Types<int32_t>> {
  template <class I>
  static I apply(const Job& job, I x) {
    return x * I(job.alpha) + I(job.beta);
  }
};

}  // namespace
}  // namespace swath

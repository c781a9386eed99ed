// Hyperbolic kernels: SLEEF's 1-ULP hyperbolic functions on |x|, with the sign put back where
// the function is odd, and steps of their own where SLEEF stops short:
//   - sinh and cosh from 88: SLEEF's overflow from 88.7228 although the true values stay
//     finite up to 89.4159; exp(|x|/2) * (exp(|x|/2) * 0.5) reaches that far (e^-|x| is far
//     below half a unit there);
//   - asinh and acosh from 2^32: SLEEF's give infinity from 2^64; log(|x|) + ln 2 is the value
//     to within 2^-66 relative there;
//   - sinh, asinh and atanh below 2^-12: x itself, the value rounded (the next term of the
//     series is below half a unit), where SLEEF's asinh loses the smallest subnormals.
// Every result is within 3 ULP of the true value; odd functions are odd bit for bit and cosh
// even, on every path, because only |x| reaches the arithmetic. The rare steps run only when
// some lane needs them, and each lane's result is the same either way.
#pragma once

#include "kernels/op_shapes.h"
#include "kernels/simd/scalar.h"
#include "swath/abi.h"

namespace swath {
namespace {

namespace hyperbolic {

constexpr float kHalfExpFrom = 88.0f;
constexpr float kLogFrom = 0x1p32f;
constexpr float kIdentityBelow = 0x1p-12f;
constexpr float kLn2 = 0x1.62e43p-1f;  // ln 2 rounded to float

// sinh(a) and cosh(a) for large a >= 0: e^a / 2, squared from the half exponent so that it
// overflows only where the value does.
template <class V>
inline V half_exp(V a, V sleef_value) {
  const auto large = a >= V(kHalfExpFrom);
  if (!any_lane(large)) return sleef_value;
  const V h = sleef_exp_u10(a * V(0.5f));
  return select(large, h * (h * V(0.5f)), sleef_value);
}

// asinh(a) and acosh(a) for large a: ln(2a).
template <class V>
inline V log_twice(V a, V sleef_value) {
  const auto large = a >= V(kLogFrom);
  if (!any_lane(large)) return sleef_value;
  return select(large, sleef_log_u10(a) + V(kLn2), sleef_value);
}

// An odd function's value at x from its value r at a = |x|, with a itself for tiny a.
template <class V>
inline V odd_result(V x, V a, V r) {
  return copy_sign(select(a < V(kIdentityBelow), a, r), x);
}

}  // namespace hyperbolic

struct SinhKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    const V a = clear_sign(x);
    return hyperbolic::odd_result(x, a, hyperbolic::half_exp(a, sleef_sinh_u10(a)));
  }
};

struct CoshKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    const V a = clear_sign(x);
    return hyperbolic::half_exp(a, sleef_cosh_u10(a));
  }
};

struct AsinhKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    const V a = clear_sign(x);
    return hyperbolic::odd_result(x, a, hyperbolic::log_twice(a, sleef_asinh_u10(a)));
  }
};

// Not odd: NaN below 1 (SLEEF's), and only x >= 2^32 takes the logarithm.
struct AcoshKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    return hyperbolic::log_twice(x, sleef_acosh_u10(x));
  }
};

struct AtanhKernel : F32MapOp<> {
  template <class V>
  static V apply(const Job&, V x) {
    const V a = clear_sign(x);
    return hyperbolic::odd_result(x, a, sleef_atanh_u10(a));
  }
};

}  // namespace
}  // namespace swath

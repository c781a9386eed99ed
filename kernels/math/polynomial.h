// Polynomial evaluation over the lane type, each step one fused multiply-add, for the
// functions of kernels/math/ and the hyperbolic kernels.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "kernels/simd/scalar.h"

namespace swath {
namespace {
namespace math {

// The helpers are inlined always: over the range loop's pairs of vectors (several chains at
// once) they grow past GCC's own limit, and called out of line their vectors go through memory.

// Whether V is the one-lane float or pairs of it (VectorPair<...<F32x1>>).
template <class V>
struct OneLaneFloat : std::is_same<V, F32x1> {};
template <template <class> class Pair, class V>
struct OneLaneFloat<Pair<V>> : OneLaneFloat<V> {};

// p(t) = c0 + t (c1 + t (c2 + ...)), each step one fused multiply-add. Unrolled over vectors:
// left to itself GCC keeps a loop over the range loop's chains for eight or more coefficients,
// with a broadcast load and a branch for every step. The one-lane path keeps the loop: its
// fused steps are emulated, and unrolled over the chains they ran slower.
template <class V, std::size_t N, std::size_t... I>
[[gnu::always_inline]] inline V horner(V t, const float (&c)[N], std::index_sequence<I...>) {
  V p(c[N - 1]);
  ((p = mul_add(t, p, V(c[N - 2 - I]))), ...);
  return p;
}

template <class V, std::size_t N>
[[gnu::always_inline]] inline V polynomial(V t, const float (&c)[N]) {
  if constexpr (OneLaneFloat<V>::value) {
    V p(c[N - 1]);
    for (std::size_t i = N - 1; i-- > 0;) p = mul_add(t, p, V(c[i]));
    return p;
  } else {
    return horner(t, c, std::make_index_sequence<N - 1>());
  }
}

// The same for four coefficients in Estrin's order, (c0 + c1 t) + t^2 (c2 + c3 t): one more
// multiplication, but the two halves run side by side, for the functions whose chain of
// dependent steps is what limits them (the square root and division ahead of the polynomial).
template <class V>
[[gnu::always_inline]] inline V polynomial_estrin(V t, const float (&c)[4]) {
  return mul_add(t * t, mul_add(t, V(c[3]), V(c[2])), mul_add(t, V(c[1]), V(c[0])));
}

}  // namespace math
}  // namespace
}  // namespace swath

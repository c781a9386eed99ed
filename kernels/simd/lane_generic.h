// Lane operations that every vector layer writes the same way over a few primitives of its own:
// the comparisons that are others with the operands swapped, the sign operations (bit operations on
// the float's bits), the roundings (one rounding primitive per direction) and the 64-bit integer
// max and min (a compare and a blend). A vector layer includes this after its primitives. Where a
// layer has a better instruction for one of these, it defines a plain overload for its own type,
// which overload resolution prefers to the templates here.
//
// The scalar layer (scalar.h) is one float lane of its own (F32x1) and plain integers, and keeps
// its own forms. The table of a layer's vector types (LaneSet) and their traits are in
// lane_types.h.
#pragma once

#include <cstdint>
#include <type_traits>

#include "kernels/simd/lane_types.h"

namespace swath {
namespace {

template <class V, class Lane>
concept VectorOf = VectorLanes<V> && std::is_same_v<typename V::Lane, Lane>;
template <class V>
concept Vector32Int = VectorOf<V, int32_t> || VectorOf<V, uint32_t>;

// ---- Comparisons with the operands swapped ---------------------------------------------------

template <VectorOf<float> V>
inline auto operator>(V a, V b) {
  return b < a;
}
template <VectorOf<float> V>
inline auto operator>=(V a, V b) {
  return b <= a;
}
template <Vector32Int V>
inline auto operator<(V a, V b) {
  return b > a;
}
template <class V>
requires VectorOf<V, double> || VectorOf<V, int64_t> || VectorOf<V, uint64_t>
inline auto operator>(V a, V b) { return b < a; }

// ---- Signs: the float's top bit, through each layer's bit operations on float lanes ----------
// (and_bits, or_bits, xor_bits, and_not_bits: ~a & b), which stay in the float domain: the same
// operations on the integer view of the lanes measured up to 9% slower in the hyperbolic chains.

template <VectorOf<float> V>
inline V flip_sign(V x) {
  return xor_bits(x, V(-0.0f));
}
template <VectorOf<float> V>
inline V clear_sign(V x) {
  return and_not_bits(V(-0.0f), x);
}
// The magnitude of x with the sign bit of s: NaNs keep their payload.
template <VectorOf<float> V>
inline V copy_sign(V x, V s) {
  const V sign(-0.0f);
  return or_bits(and_not_bits(sign, x), and_bits(sign, s));
}
template <VectorOf<float> V>
inline V set_sign(V x) {  // -|x|
  return or_bits(x, V(-0.0f));
}

// ---- Roundings: each layer's rounded<Toward>(x), to an integral value ------------------------

template <VectorOf<float> V>
inline V floor_integral(V x) {
  return rounded<Toward::negative>(x);
}
template <VectorOf<float> V>
inline V ceil_integral(V x) {
  return rounded<Toward::positive>(x);
}
template <VectorOf<float> V>
inline V trunc_integral(V x) {
  return rounded<Toward::zero>(x);
}
// In the current rounding direction (to nearest, ties to even, by default).
template <VectorOf<float> V>
inline V round_integral(V x) {
  return rounded<Toward::current>(x);
}

// ---- 64-bit integer max and min, where a layer has no instruction for them ------------------

template <VectorOf<int64_t> V>
inline V max_or_second(V a, V b) {
  return select(b < a, a, b);
}
template <VectorOf<int64_t> V>
inline V min_or_second(V a, V b) {
  return select(a < b, a, b);
}

}  // namespace
}  // namespace swath

// What every instruction set's lane layer shares: the element types that have no C++ type of
// their own, the lane type each element type is loaded into, Rebind, which names the vector of
// another lane type with the same lane count, float addition and multiplication in the
// written operand order for the x86 vector layers, and the fence after streaming stores.
#pragma once

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include <cstdint>

namespace swath {
namespace {

// A binary16 value held as its 16 bits, and a one-byte boolean (nonzero is true). Distinct
// types, so that a half array is never taken for a uint16 array or a boolean for a byte.
struct Half {
  uint16_t bits;
};
struct Bool8 {
  uint8_t value;
};

// The 32-bit lane type an element type is loaded into: narrower integers widen into int32
// lanes (by their own signedness), halves into uint32 lanes holding their bits.
template <class Elem>
struct LaneOfT {
  using type = Elem;  // float, int32_t, uint32_t
};
template <>
struct LaneOfT<int8_t> {
  using type = int32_t;
};
template <>
struct LaneOfT<uint8_t> {
  using type = int32_t;
};
template <>
struct LaneOfT<int16_t> {
  using type = int32_t;
};
template <>
struct LaneOfT<uint16_t> {
  using type = int32_t;
};
template <>
struct LaneOfT<Bool8> {
  using type = int32_t;
};
template <>
struct LaneOfT<Half> {
  using type = uint32_t;
};
template <class Elem>
using LaneOf = typename LaneOfT<Elem>::type;

// Specialized by each lane type V: kLanes, its lane type Lane and the instruction set Isa,
// whose Vec<T> gives the vectors of the other lane types.
template <class V>
struct LaneTraits;

// The vector of lane type T with as many lanes as V: Rebind<int32_t, V> for a float vector V.
template <class T, class V>
using Rebind = typename LaneTraits<V>::Isa::template Vec<T>;

// a + b (kMultiply false) or a * b of the float vector registers of one ISA (__m256, __m512), in
// assembly so that the operands stay in the written order: where both are NaN the result is the
// first one's NaN, and the compiler, taking the operations as commutative, would swap them
// wherever that lets it fold a load, so a NaN's sign and payload would depend on the loop body
// an element goes through, and so on where the arrays sit. The second operand may still come
// from memory. Only the AVX2 and AVX-512 units instantiate it.
#if defined(__x86_64__)
template <bool kMultiply, class Raw>
inline Raw in_written_order(Raw a, Raw b) {
  Raw r;
  if constexpr (kMultiply) {
    asm("vmulps %2, %1, %0" : "=v"(r) : "v"(a), "vm"(b));
  } else {
    asm("vaddps %2, %1, %0" : "=v"(r) : "v"(a), "vm"(b));
  }
  return r;
}
#endif

// Orders the thread's earlier non-temporal stores (Isa::stream) before its later stores, so that
// whoever sees a later store also sees them: needed before the thread hands its work on in any
// way (returning, claiming, calling the host). Baseline x86-64 (SSE). On AArch64 nothing
// streams: every lane layer's stream is its plain store, which the host's own synchronization
// (claiming, joining) publishes as it publishes any other store.
#if defined(__x86_64__)
[[gnu::always_inline]] inline void store_fence() { _mm_sfence(); }
#else
[[gnu::always_inline]] inline void store_fence() {}
#endif

}  // namespace
}  // namespace swath

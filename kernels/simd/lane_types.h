// What every instruction set's lane layer shares: the element types that have no C++ type of
// their own, the lane type each element type is loaded into, the rounding directions, the table
// of a layer's vectors by lane type and their traits, Rebind, which names the vector of another
// lane type with the same lane count, float addition and multiplication in the written operand
// order for the x86 vector layers, and the fence after streaming stores. The operations written
// once over a vector layer's primitives are in lane_generic.h.
#pragma once

#if defined(__x86_64__)
#include <smmintrin.h>  // the rounding immediates
#include <xmmintrin.h>
#endif

#include <cstdint>
#include <type_traits>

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

// The direction of a rounding to an integral value; current is the rounding mode's.
enum class Toward { negative, positive, zero, current };
#if defined(__x86_64__)
// The x86 rounding instructions' immediate for a direction, with exceptions suppressed.
template <Toward kDirection>
constexpr int x86_rounding = (kDirection == Toward::negative   ? _MM_FROUND_TO_NEG_INF
                              : kDirection == Toward::positive ? _MM_FROUND_TO_POS_INF
                              : kDirection == Toward::zero     ? _MM_FROUND_TO_ZERO
                                                               : _MM_FROUND_CUR_DIRECTION) |
                             _MM_FROUND_NO_EXC;
#endif

// For each lane type V: its lane type Lane and the instruction set Isa, whose Vec<T> gives the
// vectors of the other lane types. The scalar layer and the pairs specialize it; a vector type
// that names its Lane and Isa gets it from VectorLanes below.
template <class V>
struct LaneTraits;

// The vectors of one layer by lane type: a layer's Vec<T>.
template <class F32, class I32, class U32, class F64, class I64, class U64>
struct LaneSet {
  template <class T>
  static auto pick() {
    if constexpr (std::is_same_v<T, float>) {
      return F32{};
    } else if constexpr (std::is_same_v<T, int32_t>) {
      return I32{};
    } else if constexpr (std::is_same_v<T, uint32_t>) {
      return U32{};
    } else if constexpr (std::is_same_v<T, double>) {
      return F64{};
    } else if constexpr (std::is_same_v<T, int64_t>) {
      return I64{};
    } else {
      static_assert(std::is_same_v<T, uint64_t>, "no vector of this lane type");
      return U64{};
    }
  }
  template <class T>
  using Vec = decltype(pick<T>());
};

// A vector type names its lane type and its layer (`using Lane = float; using Isa = Avx2;`).
template <class V>
concept VectorLanes = requires {
  typename V::Lane;
  typename V::Isa;
};
template <VectorLanes V>
struct LaneTraits<V> {
  using Lane = typename V::Lane;
  using Isa = typename V::Isa;
};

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

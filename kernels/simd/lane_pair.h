// Two vectors of one lane type taken as one: every lane operation is applied to the first and
// then to the second, and a pair of pairs holds four. An op whose vector is one long chain of
// dependent steps (kLongChain in kernels/op_shapes.h) runs over pairs of pairs, so that four
// independent chains alternate in the instruction stream and the core overlaps them; a lone
// chain leaves the core waiting on each step's latency, as the out-of-order window holds only a
// few of its steps (on AVX-512 Sinh 1.07-1.16 times as fast with two chains, 1.23-1.26 with four;
// Asinh 1.23-1.28 and 1.41-1.44). The results are the bits the vectors give one at a time: each
// operation is lane-wise. On AVX2, whose sixteen registers hold two such chains but not four, two
// (Sinh 1.06-1.08, Asinh 1.19-1.21; four spill).
//
// On NEON every op runs on pairs (kShortChainVectors in kernels/simd/neon.h), so every lane
// operation an op may use is here; one that is missing fails to compile in the NEON unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "kernels/simd/lane_types.h"
#include "kernels/simd/scalar.h"  // the one-lane forms, which pairs of scalar lanes call

namespace swath {
namespace {

template <class V>
struct VectorPair {
  V first, second;
  VectorPair() = default;
  VectorPair(V a, V b) : first(a), second(b) {}
  template <class Lane>
  requires requires(Lane x) { V(x); }
  VectorPair(Lane x) : first(x), second(first) {}  // every lane x
};

template <class V>
struct PairIsa {
  static constexpr int kLanes = 2 * LaneTraits<V>::Isa::kLanes;
  template <class T>
  using Vec = VectorPair<Rebind<T, V>>;
};
template <class V>
struct LaneTraits<VectorPair<V>> {
  using Lane = typename LaneTraits<V>::Lane;
  using Isa = PairIsa<V>;
};

template <class V>
inline auto pair_of(V a, V b) {
  return VectorPair<V>{a, b};
}

// The one-lane unit is built with SWATH_PAIRS_ALWAYS_INLINE: its long chains are pairs of pairs
// of pairs of one-lane values, whose operators GCC otherwise leaves partly out of line, the values
// then passed through memory (Asinh 1.9 times as slow). In the vector units forcing them in
// measured slower (Sin 0.96 of SLEEF's loop against 1.35, Asinh 0.99 of libmvec's against 1.13:
// the larger bodies pushed other functions out of line), so there GCC decides.
#if defined(SWATH_PAIRS_ALWAYS_INLINE)
#define SWATH_PAIR_INLINE [[gnu::always_inline]] inline
#else
#define SWATH_PAIR_INLINE inline
#endif

#define SWATH_PAIR_OPERATOR(op)                                          \
  template <class V>                                                     \
  SWATH_PAIR_INLINE auto operator op(VectorPair<V> a, VectorPair<V> b) { \
    return pair_of(a.first op b.first, a.second op b.second);            \
  }
SWATH_PAIR_OPERATOR(+)
SWATH_PAIR_OPERATOR(-)
SWATH_PAIR_OPERATOR(*)
SWATH_PAIR_OPERATOR(/)
SWATH_PAIR_OPERATOR(&)
SWATH_PAIR_OPERATOR(|)
SWATH_PAIR_OPERATOR(<)
SWATH_PAIR_OPERATOR(>)
SWATH_PAIR_OPERATOR(<=)
SWATH_PAIR_OPERATOR(>=)
SWATH_PAIR_OPERATOR(==)
SWATH_PAIR_OPERATOR(^)
#undef SWATH_PAIR_OPERATOR

template <class V>
inline auto operator~(VectorPair<V> a) {
  return pair_of(~a.first, ~a.second);
}

#define SWATH_PAIR_FUNCTION(fn)                                               \
  template <class V, class... Rest>                                           \
  SWATH_PAIR_INLINE auto fn(VectorPair<V> a, VectorPair<Rest>... rest) {      \
    return pair_of(fn(a.first, rest.first...), fn(a.second, rest.second...)); \
  }
SWATH_PAIR_FUNCTION(clear_sign)
SWATH_PAIR_FUNCTION(flip_sign)
SWATH_PAIR_FUNCTION(set_sign)
SWATH_PAIR_FUNCTION(copy_sign)
SWATH_PAIR_FUNCTION(min_or_second)
SWATH_PAIR_FUNCTION(max_or_second)
SWATH_PAIR_FUNCTION(mul_add)
SWATH_PAIR_FUNCTION(sqrt_rounded)
SWATH_PAIR_FUNCTION(floor_integral)
SWATH_PAIR_FUNCTION(select)
SWATH_PAIR_FUNCTION(convert_to_float)
SWATH_PAIR_FUNCTION(convert_to_int32)
SWATH_PAIR_FUNCTION(is_nan)
SWATH_PAIR_FUNCTION(ceil_integral)
SWATH_PAIR_FUNCTION(trunc_integral)
SWATH_PAIR_FUNCTION(round_integral)
SWATH_PAIR_FUNCTION(narrow_to_int32)
#undef SWATH_PAIR_FUNCTION
#undef SWATH_PAIR_INLINE

template <class T, class V>
inline auto bit_cast_to(VectorPair<V> x) {
  return pair_of(bit_cast_to<T>(x.first), bit_cast_to<T>(x.second));
}
// The exponent instructions of the layers that have them (avx512.h), on pairs of their vectors.
template <class V>
requires requires(V a) { scale_by_power_of_two(a, a); }
inline auto scale_by_power_of_two(VectorPair<V> x, VectorPair<V> k) {
  return pair_of(scale_by_power_of_two(x.first, k.first),
                 scale_by_power_of_two(x.second, k.second));
}
template <class V>
requires requires(V a) { fraction_near_one(a); }
inline auto fraction_near_one(VectorPair<V> x) {
  return pair_of(fraction_near_one(x.first), fraction_near_one(x.second));
}
template <class V>
requires requires(V a) { binary_exponent(a); }
inline auto binary_exponent(VectorPair<V> x) {
  return pair_of(binary_exponent(x.first), binary_exponent(x.second));
}
template <class V>
requires requires(V a) { with_log_specials(a, a); }
inline auto with_log_specials(VectorPair<V> x, VectorPair<V> r) {
  return pair_of(with_log_specials(x.first, r.first), with_log_specials(x.second, r.second));
}
template <class T, class M>
inline auto rebind_mask(VectorPair<M> m) {
  return pair_of(rebind_mask<T>(m.first), rebind_mask<T>(m.second));
}
#define SWATH_PAIR_SHIFT(fn)                         \
  template <int N, class V>                          \
  inline auto fn(VectorPair<V> x) {                  \
    return pair_of(fn<N>(x.first), fn<N>(x.second)); \
  }
SWATH_PAIR_SHIFT(shift_left)
SWATH_PAIR_SHIFT(shift_right)
#undef SWATH_PAIR_SHIFT
template <class M>
inline bool any_lane(VectorPair<M> m) {
  return any_lane(m.first) || any_lane(m.second);
}

// Tuples of vectors (an op's arguments or results) paired element by element, and split again.
template <class... V>
inline std::tuple<VectorPair<V>...> pair_up(const std::tuple<V...>& a, const std::tuple<V...>& b) {
  return [&]<std::size_t... k>(std::index_sequence<k...>) {
    return std::tuple{pair_of(std::get<k>(a), std::get<k>(b))...};
  }
  (std::index_sequence_for<V...>{});
}
template <class... V>
inline std::tuple<V...> firsts(const std::tuple<VectorPair<V>...>& p) {
  return std::apply([](const auto&... x) { return std::tuple{x.first...}; }, p);
}
template <class... V>
inline std::tuple<V...> seconds(const std::tuple<VectorPair<V>...>& p) {
  return std::apply([](const auto&... x) { return std::tuple{x.second...}; }, p);
}

// kCount vectors from i (a power of two), as a balanced tree of pairs of the tuples load(i),
// load(i + lanes), ...; and the results of such a tree stored back where they came from.
template <int kCount, class Load>
inline auto load_paired(const Load& load, int64_t i, int64_t lanes) {
  if constexpr (kCount == 1) {
    return load(i);
  } else {
    return pair_up(load_paired<kCount / 2>(load, i, lanes),
                   load_paired<kCount / 2>(load, i + kCount / 2 * lanes, lanes));
  }
}
template <int kCount, class Store, class Results>
inline void store_paired(const Store& store, const Results& results, int64_t i, int64_t lanes) {
  if constexpr (kCount == 1) {
    store(results, i);
  } else {
    store_paired<kCount / 2>(store, firsts(results), i, lanes);
    store_paired<kCount / 2>(store, seconds(results), i + kCount / 2 * lanes, lanes);
  }
}

}  // namespace
}  // namespace swath

// The one shape of every reference loop: one vector per step, then the last partial vector
// through the width's masked (or lane-by-lane) load and store. It is the library's own loop
// shape, and at every width it is as fast as four-vector unrolled or blocked forms in cache and
// faster from memory (swath-bench-loop-shape measures them). A width W gives kLanes, load,
// load_some (the first count lanes, the others zero), store and store_some (the first count
// lanes); each width's
// header is included only by units compiled for that instruction set.
#pragma once

#include <cstdint>

namespace swath::yardsticks {

// out[i] = fn(in[i]) for i in [0, n), fn taking and returning the width's vectors.
template <class W, class Out, class Fn>
[[gnu::always_inline]] inline void map_lanes(const float* in, Out* out, int64_t n, Fn fn) {
  int64_t i = 0;
  for (; i + W::kLanes <= n; i += W::kLanes) W::store(out + i, fn(W::load(in + i)));
  if (i < n) W::store_some(out + i, fn(W::load_some(in + i, n - i)), n - i);
}

// out[i] = fn(first + i) for i in [0, n): fn takes the index of a vector's first lane and
// returns the vector, for generators.
template <class W, class Out, class Fn>
[[gnu::always_inline]] inline void generate_lanes(Out* out, int64_t first, int64_t n, Fn fn) {
  int64_t i = 0;
  for (; i + W::kLanes <= n; i += W::kLanes) W::store(out + i, fn(first + i));
  if (i < n) W::store_some(out + i, fn(first + i), n - i);
}

}  // namespace swath::yardsticks

// The range loop every kernel runs: claim a range, report it, apply the op to each index in
// ascending order, until the host has no range left. The protocol is written once; the body
// that runs one range is chosen by the op's shape (kernels/op_shapes.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "host/host_function_table.h"
#include "kernels/kernel_rows.h"
#include "kernels/op_shapes.h"
#include "kernels/simd/lane_pair.h"
#include "kernels/simd/lane_types.h"
#include "loop/checked_range.h"

namespace swath {
namespace {

// True when the output starts after the input by less than `block` elements: a blocked pass
// would then read inputs that ascending one-at-a-time evaluation has already overwritten. An
// output at or before the input is safe, because each block is read before it is written.
// Arrays of different element sizes must not overlap at all, so only equal sizes are tested.
template <class In, class Out>
inline bool output_runs_ahead(const In* in, const Out* out, int64_t block) {
  if constexpr (sizeof(In) != sizeof(Out)) {
    return false;
  } else {
    const intptr_t gap = reinterpret_cast<intptr_t>(out) - reinterpret_cast<intptr_t>(in);
    return gap > 0 && gap < block * static_cast<intptr_t>(sizeof(Out));
  }
}

// Non-temporal stores (Isa::stream) skip reading each output line into the cache before
// overwriting it, which saves a third of the memory traffic of a copy, but leave nothing of the
// output in the cache. The library sees only ranges: a range [begin, end) tells it that the
// job's output arrays hold at least `end` elements. A range may stream when that much output is
// far more than a last-level cache holds (whatever the host does with the output next, it will
// not find it in the cache), and when the range itself is long enough that the fence after it
// costs nothing beside it. Then it streams where memory is the limit: for every op but those that
// one core computes more slowly than it moves their bytes (compute_bound, kernels/op_shapes.h),
// and for those too where other workers share the job, which the entry call sees as a gap
// between the ranges it is handed (`shared`). The measurements behind the rule are in
// docs/benchmarks.md ("Streaming stores"). SWATH_FORCE_STREAMING, set only in benchmark builds
// of the library (bench/CMakeLists.txt), makes every op stream where the sizes allow (1) or
// never (0).
inline constexpr int64_t kStreamMinOutputBytes = int64_t{64} << 20;
inline constexpr int64_t kStreamMinRangeBytes = int64_t{64} << 10;

template <class Op, class... Out>
inline bool worth_streaming([[maybe_unused]] int32_t begin, [[maybe_unused]] int32_t end,
                            [[maybe_unused]] bool shared, Types<Out...>) {
#if defined(SWATH_FORCE_STREAMING) && SWATH_FORCE_STREAMING == 0
  return false;
#else
  constexpr int64_t kWritten = (sizeof(typename Out::Elem) + ... + 0);
  const bool large = (int64_t{end} - begin) * kWritten >= kStreamMinRangeBytes &&
                     int64_t{end} * kWritten >= kStreamMinOutputBytes;
#if defined(SWATH_FORCE_STREAMING)
  return large;
#else
  return large && (!compute_bound<Op>() || shared);
#endif
#endif
}

// The number of elements before every output pointer is aligned to its vector store (kLanes
// elements), when one count does it for all of them; -1 when none does (an output not aligned
// to its element size, or outputs aligned differently).
template <int64_t kLanes, class... Elem>
inline int64_t stream_head(Elem*... p) {
  int64_t head = -1;
  bool alike = true;
  const auto one = [&](const auto* q) {
    constexpr uintptr_t kSize = sizeof(*q);
    constexpr uintptr_t kWidth = kLanes * kSize;
    const uintptr_t at = reinterpret_cast<uintptr_t>(q);
    const auto h = static_cast<int64_t>((kWidth - at % kWidth) % kWidth / kSize);
    alike = alike && at % kSize == 0 && (head < 0 || head == h);
    head = h;
  };
  (one(p), ...);
  return alike ? head : -1;
}

// The vectors a step of an op without a long chain takes: one, unless the lane layer says more.
template <class Isa>
constexpr int short_chain_vectors() {
  if constexpr (requires { Isa::kShortChainVectors; }) {
    return Isa::kShortChainVectors;
  } else {
    return 1;
  }
}

// One range of a map or generate op: one vector per step (it streams better from memory than
// four loads followed by four stores, and is as fast in cache), then the last few elements
// through the same vector form with their lanes filled from a small buffer, so an element's
// result never depends on where the range it lies in begins or ends. An output that runs ahead
// of an input by less than four vectors goes one element at a time, still through the vector
// form: the same layouts as when blocks were four vectors, so callers see one rule. With
// `stream` the vectors are stored non-temporally once every output is aligned to its vector (the
// elements before that go through the partial form); the caller fences.
template <class Isa, class Op, class... In, class... Out>
[[gnu::always_inline]] inline void run_lanes(const typename Op::Job& job, int32_t begin,
                                             int32_t end, bool stream, Types<In...>,
                                             Types<Out...>) {
  constexpr int64_t kLanes = Isa::kLanes;
  constexpr int64_t kOverlapBlock = 4 * kLanes;
  const std::tuple<const typename In::Elem*...> in{In::base(&job) + begin...};
  const std::tuple<typename Out::Elem*...> out{Out::base(&job) + begin...};
  const int64_t n = int64_t{end} - begin;

  const auto load_at = [&](int64_t i) {
    if constexpr (Op::kShape == Shape::generate) {
      return std::tuple{Isa::iota(static_cast<int32_t>(begin + i))};
    } else {
      return std::apply([&](const auto*... p) { return std::tuple{Isa::load(p + i)...}; }, in);
    }
  };
  // The first `count` elements from i, the other lanes zero.
  const auto load_some = [&](int64_t i, int64_t count) {
    if constexpr (Op::kShape == Shape::generate) {
      return load_at(i);
    } else {
      const auto one = [&](const auto* p) {
        using Elem = std::remove_cvref_t<decltype(*p)>;
        Elem lanes[kLanes];
        for (int64_t j = 0; j < kLanes; ++j) lanes[j] = j < count ? p[i + j] : Elem{};
        return Isa::load(lanes);
      };
      return std::apply([&](const auto*... p) { return std::tuple{one(p)...}; }, in);
    }
  };
  const auto compute = [&](const auto& args) {
    return as_tuple(std::apply([&](const auto&... x) { return Op::apply(job, x...); }, args));
  };
  const auto store_at = [&]<bool kStream = false>(const auto& results, int64_t i) {
    [&]<std::size_t... k>(std::index_sequence<k...>) {
      if constexpr (kStream) {
        (Isa::stream(std::get<k>(results), std::get<k>(out) + i), ...);
      } else {
        (Isa::store(std::get<k>(results), std::get<k>(out) + i), ...);
      }
    }
    (std::index_sequence_for<Out...>{});
  };
  const auto store_some = [&](const auto& results, int64_t i, int64_t count) {
    const auto one = [&](const auto& v, auto* p) {
      std::remove_cvref_t<decltype(*p)> lanes[kLanes];
      Isa::store(v, lanes);
      for (int64_t j = 0; j < count; ++j) p[i + j] = lanes[j];
    };
    [&]<std::size_t... k>(std::index_sequence<k...>) {
      (one(std::get<k>(results), std::get<k>(out)), ...);
    }
    (std::index_sequence_for<Out...>{});
  };

  const auto runs_ahead = [&](int64_t block) {
    return [&]<std::size_t... k>(std::index_sequence<k...>) {
      const auto ahead_of_inputs = [&](const auto* o) {
        return std::apply(
            [&](const auto*... p) { return (output_runs_ahead(p, o, block) || ... || false); }, in);
      };
      return (ahead_of_inputs(std::get<k>(out)) || ...);
    }
    (std::index_sequence_for<Out...>{});
  };

  int64_t i = 0;
  if constexpr (kLanes == 1) {
    // A long chain's elements go several at a time here too (the layer's kLongChains, as pairs
    // of lanes), so that the chains of the emulated multiply-adds overlap, unless the output runs
    // ahead of an input within them.
    if constexpr (long_chain<Op>()) {
      constexpr int kChains = Isa::kLongChains;
      if (!runs_ahead(std::max<int64_t>(kOverlapBlock, kChains))) {
        const auto store = [&](const auto& results, int64_t at) { store_at(results, at); };
        for (; i + kChains <= n; i += kChains)
          store_paired<kChains>(store, compute(load_paired<kChains>(load_at, i, 1)), i, 1);
      }
    }
    for (; i < n; ++i) store_at(compute(load_at(i)), i);
  } else {
    const bool runsAhead = runs_ahead(kOverlapBlock);
    if (runsAhead) {
      for (; i < n; ++i) store_some(compute(load_some(i, 1)), i, 1);
      return;
    }
    // Each vector is loaded before it is stored (see output_runs_ahead). A long chain's vectors
    // go several at a time as pairs (as many chains as the registers hold, one per eight), then
    // one at a time; but one at a time throughout where the range streams, far into a large
    // job: there the loop waits on memory, not on its chain, and the short body measured faster
    // (docs/benchmarks.md, "Streaming stores"). Any other op's vectors go one at a time, or as
    // many as the layer's kShortChainVectors says (NEON: two, measured in its comment).
    constexpr int kChains =
        long_chain<Op>() ? Isa::kVectorRegisters / 8 : short_chain_vectors<Isa>();
    const auto run_vectors = [&]<bool kStream>() {
      const auto store = [&](const auto& results, int64_t at) {
        store_at.template operator()<kStream>(results, at);
      };
      if constexpr (kChains > 1 && !kStream) {
        for (; i + kChains * kLanes <= n; i += kChains * kLanes)
          store_paired<kChains>(store, compute(load_paired<kChains>(load_at, i, kLanes)), i,
                                kLanes);
      }
      for (; i + kLanes <= n; i += kLanes) store(compute(load_at(i)), i);
    };
    const int64_t head = stream ? std::apply(stream_head<kLanes, typename Out::Elem...>, out) : -1;
    if (head >= 0 && head + kLanes <= n) {
      if (head > 0) store_some(compute(load_some(0, head)), 0, head);
      i = head;
      run_vectors.template operator()<true>();
    }
    run_vectors.template operator()<false>();
    if (i < n) store_some(compute(load_some(i, n - i)), i, n - i);
  }
}

template <class Isa, class Op, class RowT>
[[gnu::always_inline]] inline void run_range(const typename Op::Job& job, int32_t begin,
                                             int32_t end, bool shared) {
  if constexpr (Op::kShape == Shape::per_element) {
    for (int64_t i = begin; i < end; ++i) Op::apply(job, static_cast<int32_t>(i));
  } else {
    // Decided for the whole range, so that a checked range's blocks stream alike.
    const bool stream =
        Isa::kLanes > 1 && worth_streaming<Op>(begin, end, shared, typename RowT::Written{});
    if constexpr (Op::kShape == Shape::checked_map) {
      run_checked_range<Op, RowT>(job, begin, end, [&](int32_t from, int32_t to) {
        run_lanes<Isa, Op>(job, from, to, stream, typename RowT::Read{}, typename RowT::Written{});
      });
    } else {
      run_lanes<Isa, Op>(job, begin, end, stream, typename RowT::Read{}, typename RowT::Written{});
    }
    // The range's streamed stores are seen by whoever sees what the thread does next: its next
    // claim, the host's abort, the entry's return.
    if (stream) store_fence();
  }
}

// One claimed range, out of line from the claiming loop below: the element loop then has the
// callee-saved registers to itself, so that its pointers, index and bound stay in registers
// across an op's out-of-line calls (SLEEF's vector forms). Inlined into the claiming loop, whose
// own values hold those registers, they were stored and reloaded around every call. The record
// comes by value: a copy that no output store can alias, so its fields stay in registers too.
template <class Isa, class Op, class RowT>
[[gnu::noinline]] void run_claimed_range(const typename Op::Job job, int32_t begin, int32_t end,
                                         bool shared) {
  run_range<Isa, Op, RowT>(job, begin, end, shared);
}

template <class Isa, class Op, class RowT>
inline void parallel_for_loop(void* job, void* patchData, void* ranges, int32_t jobIndex) {
  using Job = typename Op::Job;
  const host::HostFunctionTable& host = host::hostFunctions;
  int32_t begin = 0;
  int32_t end = 0;
  // Whether someone else has had a part of the job before this call's latest range: true once
  // this call is handed a range that does not start where its ranges so far end, from 0.
  bool shared = false;
  int32_t ownEnd = 0;
  while ((host.claimRange(ranges, jobIndex, &begin, &end) & 0xff) != 0) {
    // The count is end - begin in 32-bit two's complement; a reversed range reports it negative.
    const auto count =
        static_cast<int32_t>(static_cast<uint32_t>(end) - static_cast<uint32_t>(begin));
    host.patchRangeWindows(patchData, job, begin, count);
    // The record is read after the patch call, which may have changed it.
    if (begin < end) {
      shared = shared || begin != ownEnd;
      ownEnd = end;
      run_claimed_range<Isa, Op, RowT>(*static_cast<const Job*>(job), begin, end, shared);
    }
  }
}

}  // namespace
}  // namespace swath

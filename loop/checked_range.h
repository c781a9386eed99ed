// One range of a checked map: an op whose arrays include checked buffers.
//
// The windows are tested once for the whole range and the safety handles once per block; a
// block that passes both runs through the op's vector form like a plain map. A range that is
// not inside every window, and a block whose handles do not pass, go one element at a time with
// every test before every access, in the order the element's accesses come: each array read,
// in record order, then each array written.
//
// Why one test per block is the same behaviour as one per access: a range inside the windows
// has no index the window test could refuse, and the version word is the host's, read without
// ordering, so a change the host makes while a block runs may be seen at any later access;
// seeing it at the next block's test is one of the orders the per-access test allows. A block
// that fails its test runs element by element, so the host's check is called for exactly the
// accesses it would be called for anyway, and a failing index has everything before it done and
// nothing after.
#pragma once

#include <cstdint>
#include <tuple>
#include <utility>

#include "loop/checked_buffer.h"
#include "host/host_function_table.h"
#include "kernels/kernel_rows.h"
#include "kernels/op_shapes.h"
#include "kernels/simd/scalar.h"

namespace swath {
namespace {

// Elements per block whose safety handles are tested once: long enough that the test costs
// nothing beside the block, short enough that a handle the host invalidates is seen soon.
inline constexpr int32_t kCheckedBlock = 1024;

template <class... F>
[[gnu::always_inline]] inline bool windows_cover(const void* job, int32_t begin, int32_t end,
                                                 Types<F...>) {
  const auto covers = [&]<class Field>(Field) {
    if constexpr (Field::kChecked) {
      const host::AccessWindow w = host::access_window(Field::buffer(job));
      return w.low <= begin && end - 1 <= w.high;
    } else {
      return true;
    }
  };
  return (covers(F{}) && ... && true);
}

template <class... F>
[[gnu::always_inline]] inline bool handles_pass(const void* job, Types<F...>) {
  const auto passes = [&]<class Field>(Field) {
    if constexpr (Field::kChecked) {
      const CheckedBuffer b = Field::buffer(job);
      return (Field::kRole == Role::out ||
              host::version_matches(b.safety, host::kReadVersionMask)) &&
             (Field::kRole == Role::in || host::version_matches(b.safety, host::kWriteVersionMask));
    } else {
      return true;
    }
  };
  return (passes(F{}) && ... && true);
}

// The indices a checked buffer's accesses may use in this range (nothing for a plain array).
template <class Field>
[[gnu::always_inline]] inline host::AccessWindow window_of(const void* job) {
  if constexpr (Field::kChecked) {
    return host::access_window(Field::buffer(job));
  } else {
    return {};
  }
}

// Element i of an array the op reads, as a one-lane value; a checked buffer's index and handle
// are tested first.
template <class Field>
[[gnu::always_inline]] inline auto read_checked(const void* job, host::AccessWindow window,
                                                int32_t i) {
  using Elem = typename Field::Elem;
  if constexpr (Field::kChecked) {
    const Elem value = host::CheckedRead<Elem>(Field::buffer(job), window, i);
    return Scalar::load(&value);
  } else {
    return Scalar::load(Field::base(job) + i);
  }
}

template <class Field, class V>
[[gnu::always_inline]] inline void write_checked(const void* job, host::AccessWindow window,
                                                 int32_t i, V value) {
  using Elem = typename Field::Elem;
  if constexpr (Field::kChecked) {
    Elem element;
    Scalar::store(value, &element);
    host::CheckedWrite<Elem>(Field::buffer(job), window, i, element);
  } else {
    Scalar::store(value, Field::base(job) + i);
  }
}

template <class Op, class... In, class... Out>
inline void run_checked_elements(const typename Op::Job& job, int32_t begin, int32_t end,
                                 Types<In...>, Types<Out...>) {
  const host::AccessWindow inWindows[] = {window_of<In>(&job)..., {}};
  const host::AccessWindow outWindows[] = {window_of<Out>(&job)..., {}};
  for (int32_t i = begin; i < end; ++i) {
    // A braced list is evaluated left to right: the reads come in record order.
    const std::tuple args = [&]<std::size_t... k>(std::index_sequence<k...>) {
      return std::tuple{read_checked<In>(&job, inWindows[k], i)...};
    }
    (std::index_sequence_for<In...>{});
    const auto results =
        as_tuple(std::apply([&](const auto&... x) { return Op::apply(job, x...); }, args));
    [&]<std::size_t... k>(std::index_sequence<k...>) {
      (write_checked<Out>(&job, outWindows[k], i, std::get<k>(results)), ...);
    }
    (std::index_sequence_for<Out...>{});
  }
}

// run_vectors(from, to) runs the op's vector form over [from, to) as for a plain map.
template <class Op, class RowT, class RunVectors>
[[gnu::always_inline]] inline void run_checked_range(const typename Op::Job& job, int32_t begin,
                                                     int32_t end, RunVectors run_vectors) {
  using Read = typename RowT::Read;
  using Written = typename RowT::Written;
  if (!windows_cover(&job, begin, end, Read{}) || !windows_cover(&job, begin, end, Written{})) {
    run_checked_elements<Op>(job, begin, end, Read{}, Written{});
    return;
  }
  for (int32_t i = begin; i < end;) {
    const int32_t stop = end - i > kCheckedBlock ? i + kCheckedBlock : end;
    if (handles_pass(&job, Read{}) && handles_pass(&job, Written{})) [[likely]] {
      run_vectors(i, stop);
    } else {
      // The host's check may end the kernel: the blocks streamed before must be seen first.
      store_fence();
      run_checked_elements<Op>(job, i, stop, Read{}, Written{});
    }
    i = stop;
  }
}

}  // namespace
}  // namespace swath

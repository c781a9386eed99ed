// The four shapes an element operation can have. The range loop picks the body that runs one
// range by the op's shape; the op never sees a range.
//
//   map          apply(job, x...) takes one lane vector per input array (in record order) and
//                returns one vector per output array (a std::tuple when there are several).
//                Element types may differ between inputs and outputs at the same lane count.
//   generate     no input array: apply(job, index) takes the int32 lane vector of absolute
//                element indices and returns the output vector(s).
//   checked map  a map whose arrays include checked buffers: apply is written over the lane type
//                as a map's is; the range loop tests the windows and the safety handles and
//                gives apply vectors where they pass, one checked element at a time where not
//                (loop/checked_range.h).
//   per element  apply(job, i) handles element i itself, one at a time, reading and writing the
//                record's arrays; for ops that call the host for every element. It has no
//                vector form: every instruction set runs the scalar entry.
//
// A map op whose one vector is a long chain of dependent steps may declare
// `static constexpr bool kLongChain = true;`: the range loop then gives apply several vectors at
// a time as pairs of vectors (VectorPair, kernels/simd/lane_pair.h), as many as the instruction
// set's registers hold chains, with the same bits (except in ranges that stream past the cache,
// which are bound by memory).
#pragma once

#include <tuple>
#include <type_traits>

#include "swath/abi.h"

namespace swath {
namespace {

template <class... T>
struct Types {};

enum class Shape { map, generate, checked_map, per_element };

// A map's results as a tuple, whether apply returned one vector or a tuple of them.
template <class T>
inline auto as_tuple(T&& value) {
  if constexpr (requires { std::tuple_size<std::remove_cvref_t<T>>::value; }) {
    return value;
  } else {
    return std::tuple{value};
  }
}

template <class Op>
inline constexpr bool long_chain() {
  if constexpr (requires { Op::kLongChain; }) {
    return Op::kLongChain;
  } else {
    return false;
  }
}

// Inputs and Outputs list the element types of the arrays the op reads and writes, in record
// order; they must match the kernel table's row (checked at compile time).
template <class JobT, class InputsT, class OutputsT>
struct MapOp {
  using Job = JobT;
  using Inputs = InputsT;
  using Outputs = OutputsT;
  static constexpr Shape kShape = Shape::map;
};

// Float in, float out, reading the record JobT: the shape of every float kernel.
template <class JobT = UnaryF32Job>
using F32MapOp = MapOp<JobT, Types<float>, Types<float>>;

template <class JobT, class OutputsT>
struct GenerateOp {
  using Job = JobT;
  using Inputs = Types<>;
  using Outputs = OutputsT;
  static constexpr Shape kShape = Shape::generate;
};

template <class JobT, class InputsT, class OutputsT>
struct CheckedMapOp {
  using Job = JobT;
  using Inputs = InputsT;
  using Outputs = OutputsT;
  static constexpr Shape kShape = Shape::checked_map;
};

template <class JobT, class InputsT, class OutputsT>
struct PerElementOp {
  using Job = JobT;
  using Inputs = InputsT;
  using Outputs = OutputsT;
  static constexpr Shape kShape = Shape::per_element;
};

}  // namespace
}  // namespace swath

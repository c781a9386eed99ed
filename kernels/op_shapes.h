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

// The ops one core computes more slowly than it moves their bytes from memory: on one core the
// arithmetic, not memory, is their limit. The range loop writes a large job's outputs with
// non-temporal stores only where memory is the limit, so these stream only where other workers
// share the job (loop/parallel_for_loop.h). Measured at 64M elements on one AVX-512 core, each
// against a build of its own that never streams: the ops here ran at 0.71-0.99 of their cached
// stores when streamed (Asinh and Acosh 0.71-0.75, Softplus 0.77, Atanh 0.90-0.92, Celu
// 0.95-0.97, Gelu 0.98-0.99), every other one at 1.0 or more on a quiet machine (Log10 and Expm1
// 1.01-1.02, Selu 1.04-1.14, Log1p and Erf 1.05-1.07, Elu 0.97-1.18 from run to run and
// 1.09-1.21 on a busy machine, the trigonometry and the arithmetic more).
struct SoftplusKernel;
struct GeluKernel;
struct CeluKernel;
struct AsinhKernel;
struct AcoshKernel;
struct AtanhKernel;
using ComputeBoundOps =
    Types<SoftplusKernel, GeluKernel, CeluKernel, AsinhKernel, AcoshKernel, AtanhKernel>;

template <class Op>
inline constexpr bool compute_bound() {
  return []<class... Ops>(Types<Ops...>) {
    return (std::is_same_v<Op, Ops> || ...);
  }(ComputeBoundOps{});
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

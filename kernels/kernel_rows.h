// The kernel table's rows as types: for each row, its record and its arrays with their roles,
// element types and offsets. The range loop takes the arrays from here; the ops only compute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "kernels/op_shapes.h"
#include "kernels/simd/lane_types.h"
#include "swath/abi.h"

namespace swath {
namespace {

// The C++ element type of each element-type name of the table.
namespace elem {
using f16 = Half;
using f32 = float;
using f64 = double;
using i8 = int8_t;
using u8 = uint8_t;
using i16 = int16_t;
using u16 = uint16_t;
using i32 = int32_t;
using u32 = uint32_t;
using i64 = int64_t;
using u64 = uint64_t;
using b8 = Bool8;
}  // namespace elem

enum class Role { in, out, inout };

template <Role R, class E, std::size_t Offset, bool Checked>
struct ArrayField {
  static constexpr Role kRole = R;
  static constexpr bool kChecked = Checked;
  using Elem = E;
  // Element 0 of the array, read from the record (a checked buffer's from its descriptor).
  static E* base(const void* job) {
    static_assert(offsetof(CheckedBuffer, elements) == 0);
    E* p;
    __builtin_memcpy(&p, static_cast<const char*>(job) + Offset, sizeof p);
    return p;
  }
  // A checked buffer's descriptor, read from the record.
  static CheckedBuffer buffer(const void* job) {
    static_assert(Checked, "a plain array has no descriptor");
    CheckedBuffer b;
    __builtin_memcpy(&b, static_cast<const char*>(job) + Offset, sizeof b);
    return b;
  }
};

template <class... Lists>
struct ConcatT;
template <class... A>
struct ConcatT<Types<A...>> {
  using type = Types<A...>;
};
template <class... A, class... B, class... Rest>
struct ConcatT<Types<A...>, Types<B...>, Rest...> {
  using type = typename ConcatT<Types<A..., B...>, Rest...>::type;
};
template <bool Keep, class T>
using KeepIf = std::conditional_t<Keep, Types<T>, Types<>>;

template <class JobT, class First, class... Fields>
struct Row {
  static_assert(std::is_void_v<First>);
  using Job = JobT;
  // The arrays the op reads and those it writes, in record order (an inout array is both).
  using Read = typename ConcatT<Types<>, KeepIf<Fields::kRole != Role::out, Fields>...>::type;
  using Written = typename ConcatT<Types<>, KeepIf<Fields::kRole != Role::in, Fields>...>::type;
  using ReadTypes =
      typename ConcatT<Types<>, KeepIf<Fields::kRole != Role::out, typename Fields::Elem>...>::type;
  using WrittenTypes =
      typename ConcatT<Types<>, KeepIf<Fields::kRole != Role::in, typename Fields::Elem>...>::type;
};

namespace rows {
#define SWATH_A(role, type, field) \
  , ArrayField<Role::role, elem::type, offsetof(Job_, field), false>
#define SWATH_C(role, type, field) , ArrayField<Role::role, elem::type, offsetof(Job_, field), true>
#define SWATH_KERNEL(id, name, family, job, arrays, params, extra, accuracy) \
  namespace name##_ {                                                        \
    using Job_ = ::swath::job;                                               \
    using type = Row<Job_, void arrays>;                                     \
  }                                                                          \
  using name = name##_::type;
#include "swath/kernels.def"
#undef SWATH_KERNEL
#undef SWATH_A
#undef SWATH_C
}  // namespace rows

// True when the op reads the record and the element types its table row names.
template <class RowT, class Op>
constexpr bool op_matches_row() {
  return std::is_same_v<typename Op::Job, typename RowT::Job> &&
         std::is_same_v<typename Op::Inputs, typename RowT::ReadTypes> &&
         std::is_same_v<typename Op::Outputs, typename RowT::WrittenTypes>;
}

// op_matches_row, or true for the stand-in of a missing op (kernels/op_check.h has said so).
template <class RowT, class Op>
constexpr bool op_fits_row() {
  if constexpr (requires { Op::kSwathMissingOp; }) {
    return true;
  } else {
    return op_matches_row<RowT, Op>();
  }
}

// The op's shape; a missing op's stand-in counts as per element, so that nothing more is asked
// of it.
template <class Op>
constexpr Shape shape_of() {
  if constexpr (requires { Op::kSwathMissingOp; }) {
    return Shape::per_element;
  } else {
    return Op::kShape;
  }
}

}  // namespace
}  // namespace swath

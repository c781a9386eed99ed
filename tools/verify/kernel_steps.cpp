// Built with the library's floating-point flags (-ffp-contract=off, -fno-math-errno; see
// tools/CMakeLists.txt), so the scalar form of every op is the same sequence of binary32
// operations the library's scalar path runs.
//
// In this unit only, the lane layer calls each SLEEF function through a wrapper that can move
// every SLEEF value one unit up, or replace it with the correctly rounded value:
//   - where the nudge changes an op's result the result rests on SLEEF, where it does not the
//     op's own steps decide (a series near zero, a branch that passes x through, a saturated
//     sum); the inputs where that changes are thresholds of the steps;
//   - with correctly rounded values the op gives one of the results the steps class allows,
//     the one most results are, so most are judged without searching the others.
// Neither needs a second copy of any op.
#include "verify/kernel_steps.h"

#include <sleef.h>

#include <cmath>
#include <cstring>
#include <type_traits>

#include "accuracy/reference.h"
#include "lists/sleef_names.h"

namespace swath::verify::nudge {
enum class Mode { plain, up, nearest };
thread_local Mode mode = Mode::plain;
// SLEEF's value r of fn at x, one unit up, or the correctly rounded value, by the mode.
inline float value(float r, test::Fn fn, float x) {
  switch (mode) {
    case Mode::plain:
      return r;
    case Mode::up:
      return std::nextafter(r, INFINITY);
    case Mode::nearest:
      return test::correctly_rounded(fn, x);
  }
  return r;
}
}  // namespace swath::verify::nudge

// Every SLEEF function of the SLEEF list, wrapped; the scalar lane layer calls the wrappers.
#define SWATH_SLEEF_BOUND(fn, bound, form)                                      \
  inline float nudged_##fn##_##bound(float x) {                                 \
    return ::swath::verify::nudge::value(SWATH_SLEEF_SCALAR_NAME(fn, bound)(x), \
                                         ::swath::test::Fn::fn, x);             \
  }
#define SWATH_SLEEF_FUNCTION(fn, bound, form, reference) SWATH_SLEEF_BOUND(fn, bound, form)
#include "lists/sleef_functions.def"
#undef SWATH_SLEEF_FUNCTION
#undef SWATH_SLEEF_BOUND
#define SWATH_SCALAR_SLEEF_CALL(fn, bound) nudged_##fn##_##bound

// clang-format off
#include "kernels/simd/scalar.h"
#include "kernels/all_ops.h"
#include "kernels/kernel_rows.h"
// clang-format on

// The ops that call the host for every element (the float-to-half conversion) find its
// functions here: the engine's own, the ones it hands the library.
swath::host::HostFunctionTable swath::host::hostFunctions = [] {
  swath::host::HostFunctionTable table{};
  table.halfToFloat = [](uint32_t half) {
    return swath::half_to_float(static_cast<uint16_t>(half));
  };
  table.floatToHalf = &swath::float_to_half;
  return table;
}();

namespace swath {
namespace {

template <class List>
struct Only;
template <class T>
struct Only<Types<T>> {
  using type = T;
};

// A row with one plain float array read and one plain array written.
template <class RowT>
constexpr bool one_float_input() {
  if constexpr (std::is_same_v<typename RowT::ReadTypes, Types<float>> &&
                requires { typename Only<typename RowT::Written>::type; }) {
    using In = typename Only<typename RowT::Read>::type;
    using Out = typename Only<typename RowT::Written>::type;
    return In::kRole == Role::in && !In::kChecked && !Out::kChecked;
  } else {
    return false;
  }
}

template <class Op, class RowT>
void evaluate(const void* record, int64_t n) {
  typename Op::Job job;
  std::memcpy(&job, record, sizeof job);
  if constexpr (Op::kShape == Shape::per_element) {
    for (int64_t i = 0; i < n; ++i) Op::apply(job, static_cast<int32_t>(i));
  } else {
    const float* in = Only<typename RowT::Read>::type::base(record);
    auto* out = Only<typename RowT::Written>::type::base(record);
    for (int64_t i = 0; i < n; ++i) Scalar::store(Op::apply(job, Scalar::load(in + i)), out + i);
  }
}

// Whether the result for x rests on a SLEEF value: 1 when nudging every SLEEF value changes
// it, 0 when the op's own steps decide.
template <class Op, class RowT>
uint64_t branches(const void* record, float x) {
  if constexpr (Op::kShape == Shape::per_element) {
    return 0;  // no SLEEF call
  } else {
    typename Op::Job job;
    std::memcpy(&job, record, sizeof job);
    using Out = typename Only<typename RowT::Written>::type::Elem;
    Out plain, nudged;
    Scalar::store(Op::apply(job, Scalar::load(&x)), &plain);
    verify::nudge::mode = verify::nudge::Mode::up;
    Scalar::store(Op::apply(job, Scalar::load(&x)), &nudged);
    verify::nudge::mode = verify::nudge::Mode::plain;
    return std::memcmp(&plain, &nudged, sizeof plain) != 0;
  }
}

// The result with every SLEEF value correctly rounded, as bits.
template <class Op, class RowT>
uint64_t nearest(const void* record, float x) {
  if constexpr (Op::kShape == Shape::per_element) {
    return 0;
  } else {
    typename Op::Job job;
    std::memcpy(&job, record, sizeof job);
    typename Only<typename RowT::Written>::type::Elem y;
    verify::nudge::mode = verify::nudge::Mode::nearest;
    Scalar::store(Op::apply(job, Scalar::load(&x)), &y);
    verify::nudge::mode = verify::nudge::Mode::plain;
    uint64_t bits = 0;
    std::memcpy(&bits, &y, sizeof y);
    return bits;
  }
}

// The row's steps when it has one float input, else nullptr; rows of other shapes are never
// instantiated.
template <class Op, class RowT>
const verify::KernelSteps* steps_of() {
  if constexpr (one_float_input<RowT>()) {
    static constexpr verify::KernelSteps steps{&evaluate<Op, RowT>, &branches<Op, RowT>,
                                               &nearest<Op, RowT>};
    return &steps;
  } else {
    return nullptr;
  }
}

}  // namespace
}  // namespace swath

namespace swath::verify {

const KernelSteps* kernel_steps(const KernelInfo& kernel) {
  const std::string_view wanted = kernel.name;
#define SWATH_KERNEL(id, name, ...) \
  if (wanted == #name) return steps_of<::swath::name, rows::name>();
#include "swath/kernels.def"
#undef SWATH_KERNEL
  return nullptr;
}

}  // namespace swath::verify

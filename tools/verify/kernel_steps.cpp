// Built with the library's floating-point flags (-ffp-contract=off, -fno-math-errno; see
// tools/CMakeLists.txt), so the scalar form of every op is the same sequence of binary32
// operations the library's scalar path runs.
#include "verify/kernel_steps.h"

#include <cstring>
#include <type_traits>

// clang-format off
#include "kernels/simd/scalar.h"
#include "kernels/all_ops.h"
#include "exports/built_kernels.h"
#include "exports/kernel_rows.h"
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
namespace probe {

// The comparisons of one evaluation, in order: each outcome folded into the word.
thread_local uint64_t branchWord = 0;

inline bool record(bool outcome) {
  branchWord = branchWord * 0x9E3779B97F4A7C15ull + (outcome ? 2 : 1);
  return outcome;
}

// One binary32 lane that notes every comparison the op writes. Its arithmetic is the plain
// float operation; everything else (the lane layer's helpers, SLEEF) it reaches by converting
// to float, so the op runs its ordinary scalar steps.
struct Lane {
  float v;
  Lane() = default;
  Lane(float x) : v(x) {}
  operator float() const { return v; }
};

#define SWATH_PROBE_ARITHMETIC(op)                                     \
  inline Lane operator op(Lane a, Lane b) { return Lane(a.v op b.v); } \
  inline Lane operator op(Lane a, float b) { return Lane(a.v op b); }  \
  inline Lane operator op(float a, Lane b) { return Lane(a op b.v); }
#define SWATH_PROBE_COMPARISON(op)                                       \
  inline bool operator op(Lane a, Lane b) { return record(a.v op b.v); } \
  inline bool operator op(Lane a, float b) { return record(a.v op b); }  \
  inline bool operator op(float a, Lane b) { return record(a op b.v); }
SWATH_PROBE_ARITHMETIC(+)
SWATH_PROBE_ARITHMETIC(-)
SWATH_PROBE_ARITHMETIC(*)
SWATH_PROBE_ARITHMETIC(/)
SWATH_PROBE_COMPARISON(<)
SWATH_PROBE_COMPARISON(>)
SWATH_PROBE_COMPARISON(<=)
SWATH_PROBE_COMPARISON(>=)
SWATH_PROBE_COMPARISON(==)
SWATH_PROBE_COMPARISON(!=)
#undef SWATH_PROBE_ARITHMETIC
#undef SWATH_PROBE_COMPARISON
inline Lane operator-(Lane a) { return Lane(-a.v); }
// A selection between a probe lane and a helper's float result.
inline Lane select(bool takeFirst, Lane first, float second) {
  return takeFirst ? first : Lane(second);
}
inline Lane select(bool takeFirst, float first, Lane second) {
  return takeFirst ? Lane(first) : second;
}

}  // namespace probe

template <>
struct LaneTraits<probe::Lane> {
  using Lane = float;
  using Isa = Scalar;
};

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

template <class Op, class RowT>
uint64_t branches(const void* record, float x) {
  if constexpr (Op::kShape == Shape::per_element) {
    return 0;  // no lane form to probe
  } else {
    typename Op::Job job;
    std::memcpy(&job, record, sizeof job);
    probe::branchWord = 0;
    (void)Op::apply(job, probe::Lane(x));
    return probe::branchWord;
  }
}

// The row's steps when it has one float input, else nullptr; rows of other shapes are never
// instantiated.
template <class Op, class RowT>
const verify::KernelSteps* steps_of() {
  if constexpr (one_float_input<RowT>()) {
    static constexpr verify::KernelSteps steps{&evaluate<Op, RowT>, &branches<Op, RowT>};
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
  SWATH_IF_BUILT(name)(if (wanted == #name) return steps_of<::swath::name, rows::name>();)
#include "swath/kernels.def"
#undef SWATH_KERNEL
  return nullptr;
}

}  // namespace swath::verify

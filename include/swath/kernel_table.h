// The kernel table's metadata, expanded from kernels.def at compile time: what each row's kernel
// reads and writes, its parameters, accuracy class and text. Header-only and C++20, so that
// whatever needs the table (the engine, the accuracy judges, the command's file readers, the
// benchmarks' reference loops) has it without linking the engine. The engine's kernel_table()
// and find_kernel() (swath/engine.h) give its own copy of these rows, which its fast path
// recognises; table::rows() and table::find() here give the copy of the unit that calls them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "swath/abi.h"

namespace swath {

// none, then the types of swath/element_types.def: f16, f32, f64, i8, ..., b8.
enum class ElemType {
  none,
#define SWATH_ELEMENT(name, ...) name,
#include "swath/element_types.def"
#undef SWATH_ELEMENT
};
enum class ParamType { f32, i32, u8, b8 };
enum class ExtraHost { none, half_to_float, float_to_half, check_write, check_read };

constexpr std::string_view elem_type_name(ElemType t);    // "f32", "none", ...
constexpr std::size_t elem_type_size(ElemType t);         // bytes per element; 0 for none
constexpr std::string_view param_type_name(ParamType t);  // "f32", "i32", "u8", "b8"

struct ParamInfo {
  std::string_view name;  // JobData field name, e.g. "alpha"
  ParamType type;
  std::size_t offset;  // byte offset in the JobData record
  double usual;        // the value the demo, the tests and the benchmarks run the kernel with
};

enum class ArrayRole { in, out, inout };
constexpr std::string_view array_role_name(ArrayRole r);  // "in", "out", "inout"

struct ArrayInfo {
  std::string_view name;  // "input", "output", "lowOutput", ...
  ArrayRole role;
  ElemType type;
  bool checked;        // a CheckedBuffer rather than a plain address
  std::size_t offset;  // byte offset of the address (or CheckedBuffer) in the record

  constexpr bool read() const { return role != ArrayRole::out; }
  constexpr bool written() const { return role != ArrayRole::in; }
};

// What a kernel's results must be, and against what they are judged.
enum class AccuracyClass {
  exact,  // the kernel's own steps, bit for bit on every path
  sleef,  // one SLEEF function of the input, within boundUlp of the true function
  steps,  // exact steps around SLEEF values: what the steps give for some value of each SLEEF
          // function within its bound; the distance from the true function is not bounded
  ulp,    // within boundUlp of the true function
};

struct Accuracy {
  AccuracyClass cls;
  bool nanBitsFixed;          // exact kernels whose NaN results are fixed bit for bit
  std::string_view function;  // sleef and ulp: the true function ("exp"); steps: the SLEEF
                              // functions the steps call ("exp log"); exact: empty
  double boundUlp;            // sleef and ulp classes
};
constexpr std::string_view accuracy_class_name(
    AccuracyClass c);  // "exact", "SLEEF", "steps", "ULP"
// "exact", "exact (NaN payload open)", "SLEEF(1.0 ulp) exp", "steps (exp log)", "ULP(3 ulp) sinh"
inline std::string describe_accuracy(const Accuracy& a);

// Where a kernel's results are numbers: the inputs the demo and the benchmarks draw.
// Where a one-input kernel's function is defined, for the benchmarks' ordinary inputs: every
// finite x, x > 0, |x| < 1, x > -1.
enum class Domain { any, positive, unit, above_minus_one };

struct KernelInfo {
  std::string_view id;      // 32 hex digits
  std::string_view name;    // "SqrtKernel"
  std::string_view family;  // "arith", ...
  std::string_view job;     // JobData type name, "UnaryF32Job"
  std::size_t jobSize;      // sizeof the JobData record
  ElemType input, output;   // element type of the first array read and of the first written
  std::span<const ArrayInfo> arrays;
  std::span<const ParamInfo> params;
  ExtraHost extra;
  Accuracy accuracy;
  Domain domain;
  std::string_view computes;     // what it computes for element x, for people
  std::string_view unlikeNumpy;  // where it differs from NumPy's function of the same name, or ""
};

namespace table {
namespace detail {

// One namespace per row holds that row's array and parameter lists. Each list ends with a
// placeholder entry so that rows without parameters still declare a non-empty array; the span
// in the table leaves it out.
#define SWATH_A(role, type, field) \
  ArrayInfo{#field, ArrayRole::role, ElemType::type, false, offsetof(Job, field)},
#define SWATH_C(role, type, field) \
  ArrayInfo{#field, ArrayRole::role, ElemType::type, true, offsetof(Job, field)},
#define SWATH_P(type, field, usual) ParamInfo{#field, ParamType::type, offsetof(Job, field), usual},
#define SWATH_KERNEL(id, name, family, job, arrays, params, extra, accuracy) \
  namespace name##_row {                                                     \
    using Job = swath::job;                                                  \
    inline constexpr ArrayInfo kArrays[] = {arrays ArrayInfo{}};             \
    inline constexpr ParamInfo kParams[] = {params ParamInfo{}};             \
  }
#include "swath/kernels.def"
#undef SWATH_KERNEL
#undef SWATH_A
#undef SWATH_C
#undef SWATH_P

// Each row's text, from the line above it; a row without one does not compile here.
#define SWATH_KERNEL(id, name, family, job, arrays, params, extra, accuracy)
#define SWATH_KERNEL_ABOUT(name, inputs, computes, unlike_numpy)   \
  namespace name##_row {                                           \
    inline constexpr Domain kDomain = Domain::inputs;              \
    inline constexpr std::string_view kComputes = computes;        \
    inline constexpr std::string_view kUnlikeNumpy = unlike_numpy; \
  }
#include "swath/kernels.def"
#undef SWATH_KERNEL_ABOUT
#undef SWATH_KERNEL

// ... and it stands above its own row: the texts' names in the rows' order.
#define SWATH_KERNEL(id, name, family, job, arrays, params, extra, accuracy) #name,
inline constexpr std::string_view kRowNames[] = {
#include "swath/kernels.def"
};
#undef SWATH_KERNEL
#define SWATH_KERNEL(id, name, family, job, arrays, params, extra, accuracy)
#define SWATH_KERNEL_ABOUT(name, inputs, computes, unlike_numpy) #name,
inline constexpr std::string_view kAboutNames[] = {
#include "swath/kernels.def"
};
#undef SWATH_KERNEL_ABOUT
#undef SWATH_KERNEL
static_assert(std::ranges::equal(kRowNames, kAboutNames),
              "kernels.def: every SWATH_KERNEL row needs the SWATH_KERNEL_ABOUT line of its name "
              "directly above it");

template <typename T, std::size_t N>
constexpr std::span<const T> without_placeholder(const T (&list)[N]) {
  return std::span<const T>(list, N - 1);
}

// The element type of the first array that the kernel reads (or writes); none when there is none.
template <std::size_t N>
constexpr ElemType first_type(const ArrayInfo (&list)[N], bool written) {
  for (std::size_t a = 0; a + 1 < N; ++a) {
    if (written ? list[a].written() : list[a].read()) return list[a].type;
  }
  return ElemType::none;
}

#define SWATH_EXACT(nan) \
  Accuracy { AccuracyClass::exact, #nan[0] == 'b', "", 0 }
#define SWATH_SLEEF(fn, bound) \
  Accuracy { AccuracyClass::sleef, false, #fn, bound }
#define SWATH_STEPS(fns) \
  Accuracy { AccuracyClass::steps, false, #fns, 0 }
#define SWATH_ULP(fn, bound) \
  Accuracy { AccuracyClass::ulp, false, #fn, bound }
#define SWATH_KERNEL(id, name, family, job, arrays, params, extra, accuracy) \
  KernelInfo{#id,                                                            \
             #name,                                                          \
             #family,                                                        \
             #job,                                                           \
             sizeof(swath::job),                                             \
             first_type(name##_row::kArrays, false),                         \
             first_type(name##_row::kArrays, true),                          \
             without_placeholder(name##_row::kArrays),                       \
             without_placeholder(name##_row::kParams),                       \
             ExtraHost::extra,                                               \
             accuracy,                                                       \
             name##_row::kDomain,                                            \
             name##_row::kComputes,                                          \
             name##_row::kUnlikeNumpy},
inline constexpr KernelInfo kTable[] = {
#include "swath/kernels.def"
};
#undef SWATH_KERNEL
#undef SWATH_EXACT
#undef SWATH_SLEEF
#undef SWATH_STEPS
#undef SWATH_ULP

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace detail

// Every row of the kernel table, in table order.
constexpr std::span<const KernelInfo> rows() { return detail::kTable; }

// By descriptive name ("SqrtKernel", also accepted without the "Kernel" suffix, any case) or
// by identifier; nullptr when unknown.
constexpr const KernelInfo* find(std::string_view nameOrId) {
  // Exact matches first, so that a name can never be shadowed by a looser match of another row.
  for (const KernelInfo& k : detail::kTable) {
    if (k.name == nameOrId || k.id == nameOrId) return &k;
  }
  constexpr std::string_view kSuffix = "Kernel";
  for (const KernelInfo& k : detail::kTable) {
    std::string_view stem = k.name.substr(0, k.name.size() - kSuffix.size());
    if (detail::equal_ignoring_case(k.name, nameOrId) ||
        detail::equal_ignoring_case(stem, nameOrId) || detail::equal_ignoring_case(k.id, nameOrId))
      return &k;
  }
  return nullptr;
}

}  // namespace table

constexpr std::string_view accuracy_class_name(AccuracyClass c) {
  switch (c) {
    case AccuracyClass::exact:
      return "exact";
    case AccuracyClass::sleef:
      return "SLEEF";
    case AccuracyClass::steps:
      return "steps";
    case AccuracyClass::ulp:
      return "ULP";
  }
  return "unknown";
}

inline std::string describe_accuracy(const Accuracy& a) {
  std::string s(accuracy_class_name(a.cls));
  switch (a.cls) {
    case AccuracyClass::exact:
      if (!a.nanBitsFixed) s += " (NaN payload open)";
      break;
    case AccuracyClass::sleef:
    case AccuracyClass::ulp: {
      char bound[32];
      std::snprintf(bound, sizeof bound, "(%.1f ulp) ", a.boundUlp);
      s += bound;
      s += a.function;
      break;
    }
    case AccuracyClass::steps:
      s += " (";
      s += a.function;
      s += ")";
      break;
  }
  return s;
}

constexpr std::string_view elem_type_name(ElemType t) {
  switch (t) {
    case ElemType::none:
      return "none";
#define SWATH_ELEMENT(name, ...) \
  case ElemType::name:           \
    return #name;
#include "swath/element_types.def"
#undef SWATH_ELEMENT
  }
  return "unknown";
}

constexpr std::string_view param_type_name(ParamType t) {
  switch (t) {
    case ParamType::f32:
      return "f32";
    case ParamType::i32:
      return "i32";
    case ParamType::u8:
      return "u8";
    case ParamType::b8:
      return "b8";
  }
  return "unknown";
}

constexpr std::string_view array_role_name(ArrayRole r) {
  switch (r) {
    case ArrayRole::in:
      return "in";
    case ArrayRole::out:
      return "out";
    case ArrayRole::inout:
      return "inout";
  }
  return "unknown";
}

constexpr std::size_t elem_type_size(ElemType t) {
  switch (t) {
    case ElemType::none:
      return 0;
#define SWATH_ELEMENT(name, value, ...) \
  case ElemType::name:                  \
    return sizeof(value);
#include "swath/element_types.def"
#undef SWATH_ELEMENT
  }
  return 0;
}

}  // namespace swath

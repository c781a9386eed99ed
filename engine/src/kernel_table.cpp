// The kernel table, expanded from kernels.def, and lookups over it.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdio>

#include "swath/engine.h"

namespace swath {
namespace {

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
    constexpr ArrayInfo kArrays[] = {arrays ArrayInfo{}};                    \
    constexpr ParamInfo kParams[] = {params ParamInfo{}};                    \
  }
#include "swath/kernels.def"
#undef SWATH_KERNEL
#undef SWATH_A
#undef SWATH_C
#undef SWATH_P

// Each row's text, from the line above it; a row without one does not compile here.
#define SWATH_KERNEL(id, name, family, job, arrays, params, extra, accuracy)
#define SWATH_KERNEL_ABOUT(name, inputs, computes, unlike_numpy) \
  namespace name##_row {                                         \
    constexpr Domain kDomain = Domain::inputs;                   \
    constexpr std::string_view kComputes = computes;             \
    constexpr std::string_view kUnlikeNumpy = unlike_numpy;      \
  }
#include "swath/kernels.def"
#undef SWATH_KERNEL_ABOUT
#undef SWATH_KERNEL

// ... and it stands above its own row: the texts' names in the rows' order.
#define SWATH_KERNEL(id, name, family, job, arrays, params, extra, accuracy) #name,
constexpr std::string_view kRowNames[] = {
#include "swath/kernels.def"
};
#undef SWATH_KERNEL
#define SWATH_KERNEL(id, name, family, job, arrays, params, extra, accuracy)
#define SWATH_KERNEL_ABOUT(name, inputs, computes, unlike_numpy) #name,
constexpr std::string_view kAboutNames[] = {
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
constexpr KernelInfo kTable[] = {
#include "swath/kernels.def"
};
#undef SWATH_KERNEL
#undef SWATH_EXACT
#undef SWATH_SLEEF
#undef SWATH_STEPS
#undef SWATH_ULP

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

std::span<const KernelInfo> kernel_table() { return kTable; }

const KernelInfo* find_kernel(std::string_view nameOrId) {
  // Exact matches first, so that a name can never be shadowed by a looser match of another row.
  for (const KernelInfo& k : kTable) {
    if (k.name == nameOrId || k.id == nameOrId) return &k;
  }
  constexpr std::string_view kSuffix = "Kernel";
  for (const KernelInfo& k : kTable) {
    std::string_view stem = k.name.substr(0, k.name.size() - kSuffix.size());
    if (equal_ignoring_case(k.name, nameOrId) || equal_ignoring_case(stem, nameOrId) ||
        equal_ignoring_case(k.id, nameOrId))
      return &k;
  }
  return nullptr;
}

std::string_view accuracy_class_name(AccuracyClass c) {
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

std::string describe_accuracy(const Accuracy& a) {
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

std::string_view elem_type_name(ElemType t) {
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

std::string_view param_type_name(ParamType t) {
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

std::string_view array_role_name(ArrayRole r) {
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

std::size_t elem_type_size(ElemType t) {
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

// Which bare loops a kernel is measured against beside the copy moving its bytes: the SLEEF
// function its accuracy column names, where it names one (so a new kernel on a SLEEF function is
// paired with it with nothing written here), and the loop of its own steps, for the kernels
// that have one.
#pragma once

#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "ordinary_input.h"
#include "peer_entries.h"
#include "reference_loops.h"
#include "step_loops.h"
#include "swath/kernel_table.h"

namespace swath::yardsticks {

struct KernelYardsticks {
  std::string_view kernel;
  std::optional<SleefLoop> sleef;  // the dominant SLEEF function
  std::optional<StepLoop> steps;   // a bare loop of the kernel's own steps
};

// The SLEEF function a kernel's accuracy column names (the first of a steps row's, at the first
// bound the SLEEF list gives it), as its bare loop: the function that dominates its cost. A row
// of our own function (ULP class) is measured against SLEEF's form of it at the same bound, where
// the list has one.
inline std::optional<SleefLoop> sleef_loop_of(const KernelInfo& k) {
  if (k.accuracy.cls == AccuracyClass::exact) return {};
  const std::string_view names = k.accuracy.function;
  const std::string_view first = names.substr(0, names.find(' '));
  const bool tight = k.accuracy.cls != AccuracyClass::steps && k.accuracy.boundUlp <= 1.0;
  std::optional<SleefLoop> found;
#define SWATH_SLEEF_BOUND(fn, bound, form)                                                      \
  if (!found && first == #fn &&                                                                 \
      (k.accuracy.cls == AccuracyClass::steps || tight == (std::string_view(#bound) == "u10"))) \
    found = SleefLoop::fn##_##bound;
#define SWATH_SLEEF_FUNCTION(fn, bound, form, reference) SWATH_SLEEF_BOUND(fn, bound, form)
#include "lists/math_functions.def"
#undef SWATH_SLEEF_FUNCTION
#undef SWATH_SLEEF_BOUND
  return found;
}

// A kernel's yardsticks beside its copy: the SLEEF loop its row names, and the loop of its own
// steps where tools/yardsticks/step_loops.h has one.
inline KernelYardsticks yardsticks_of(const KernelInfo& k) {
  KernelYardsticks y{k.name, sleef_loop_of(k), {}};
  for (StepLoop loop : kStepLoops)
    if (step_loop_kernel(loop) == k.name) y.steps = loop;
  return y;
}

// "Sleef_exp_u10", the name of a bare SLEEF loop.
const char* sleef_loop_name(SleefLoop fn);

// The bare loop a kernel is judged against in cache, where it has one: the loop of its own
// steps, else that of the SLEEF function it computes (a steps row's SLEEF function is only part
// of its work); nullptr for none.
inline const char* bare_loop_name(const KernelYardsticks& y, const KernelInfo& k) {
  if (y.steps) return step_loop_name(*y.steps);
  if (y.sleef && k.accuracy.cls != AccuracyClass::steps) return sleef_loop_name(*y.sleef);
  return nullptr;
}

// Whether a kernel's arithmetic rather than its bytes bounds it in cache: every kernel on a
// function of our own math (all but the exact class) and every kernel with a bare loop of its
// own; the others are held to the copy's speed there.
inline bool compute_bound_in_cache(const KernelYardsticks& y, const KernelInfo& k) {
  return k.accuracy.cls != AccuracyClass::exact || y.steps || y.sleef;
}

// What keeps a kernel's own steps below its yardstick's speed, for people ("a true division"),
// or empty: such a kernel's ratio is information, not held to a target. A host function per
// element is the table's extra column; the slow instructions and fixed step counts of a few
// ops are stated here, as the table does not record an op's cost.
inline std::string_view own_limit(const KernelInfo& k) {
  if (k.extra == ExtraHost::half_to_float || k.extra == ExtraHost::float_to_half)
    return "a host call per element";
  constexpr std::string_view kFixedSteps =
      "its fixed steps: a division, an exponential and ten unfused operations";
  constexpr std::pair<std::string_view, std::string_view> kSlowSteps[] = {
      {"SqrtKernel", "a true square root"},
      {"RsqrtKernel", "a square root and a division"},
      {"ReciprocalKernel", "a true division"},
      {"SoftsignKernel", "a true division"},
      {"ErfKernel", kFixedSteps},
      {"GeluKernel", kFixedSteps}};
  for (const auto& [kernel, why] : kSlowSteps)
    if (kernel == k.name) return why;
  return {};
}

// A peer's largest error in ulp, from the text its row starts with (infinity for "inf").
inline double peer_error_ulp(const PeerRow& row) { return std::strtod(row.error, nullptr); }

// Whether a peer is looser than the kernel computing the same function: its error exceeds the
// kernel's bound. A steps row has no bound of its own (it is what its steps give), so no peer is
// called looser than it.
inline bool peer_is_looser(const PeerRow& row, const KernelInfo& k) {
  const bool bounded =
      k.accuracy.cls == AccuracyClass::ulp || k.accuracy.cls == AccuracyClass::sleef;
  return bounded && peer_error_ulp(row) > k.accuracy.boundUlp;
}

// Whether a kernel is held to a peer's speed: the peer is no looser than the kernel, and no
// step of the kernel's own keeps it slower.
inline bool held_to_peer(const PeerRow& row, const KernelInfo& k) {
  return !peer_is_looser(row, k) && own_limit(k).empty();
}

}  // namespace swath::yardsticks

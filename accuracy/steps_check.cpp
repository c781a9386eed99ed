// The steps check runs the kernels' own ops (kernels/, header-only templates over the lane
// type) on a probe lane: one float whose arithmetic is the plain binary32 operation and whose
// SLEEF calls return a chosen float within the function's bound of the true value at the
// argument the steps hand it. Every combination of choices is tried, so the steps are written
// once, in kernels/, and judged here without a second copy.
#include "accuracy/steps_check.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "accuracy/float_bits.h"
#include "accuracy/reference.h"
#include "kernels/float/activation.h"
#include "kernels/float/exp_log.h"
#include "lists/sleef_names.h"

namespace swath::test {
namespace probe {

// Picks each SLEEF value of one evaluation from its candidates, and steps through every
// combination, odometer fashion: the last call's choice turns fastest. A later call's
// candidates may depend on an earlier choice (its argument does), so they are looked up anew
// on every evaluation, from a cache.
class Chooser {
 public:
  float pick(Fn fn, float arg, double boundUlp) {
    const std::vector<float>& candidates = candidates_of(fn, arg, boundUlp);
    if (call_ == choice_.size()) choice_.push_back(0);
    counts_.resize(call_ + 1);
    counts_[call_] = candidates.size();
    return candidates[choice_[call_++]];
  }

  // Moves to the next combination; false when every one has been tried.
  bool next() {
    choice_.resize(call_);
    for (std::size_t k = call_; k-- > 0;) {
      if (++choice_[k] < counts_[k]) {
        choice_.resize(k + 1);
        call_ = 0;
        return true;
      }
    }
    return false;
  }

  std::size_t tried = 0;

 private:
  // Correctly rounded first, so the first evaluation is the one with the nearest values. The
  // correctly rounded value is always a candidate, also where the true value is infinite or
  // NaN and no float is within a finite distance of it.
  const std::vector<float>& candidates_of(Fn fn, float arg, double boundUlp) {
    const auto key = std::make_pair(static_cast<int>(fn), bits_of(arg));
    auto found = cache_.find(key);
    if (found != cache_.end()) return found->second;
    const float nearest = correctly_rounded(fn, arg);
    std::vector<float> list{nearest};
    for (float c : floats_within(fn, arg, boundUlp))
      if (bits_of(c) != bits_of(nearest)) list.push_back(c);
    return cache_.emplace(key, std::move(list)).first->second;
  }

  std::vector<std::size_t> choice_, counts_;
  std::size_t call_ = 0;
  std::map<std::pair<int, uint32_t>, std::vector<float>> cache_;
};

thread_local Chooser* active = nullptr;

// One binary32 lane. No conversion back to float, so the ops' unqualified calls find the
// functions below by argument-dependent lookup and never the scalar lane layer's.
struct Lane {
  float v;
  Lane() = default;
  Lane(float x) : v(x) {}
};

// Each operator is one rounded binary32 operation; this file is built with -ffp-contract=off.
inline Lane operator+(Lane a, Lane b) { return a.v + b.v; }
inline Lane operator-(Lane a, Lane b) { return a.v - b.v; }
inline Lane operator*(Lane a, Lane b) { return a.v * b.v; }
inline Lane operator/(Lane a, Lane b) { return a.v / b.v; }
inline bool operator<(Lane a, Lane b) { return a.v < b.v; }
inline bool operator>(Lane a, Lane b) { return a.v > b.v; }
inline bool operator<=(Lane a, Lane b) { return a.v <= b.v; }
inline bool operator>=(Lane a, Lane b) { return a.v >= b.v; }
inline Lane clear_sign(Lane a) { return swath::clear_sign(a.v); }
inline Lane set_sign(Lane a) { return swath::set_sign(a.v); }
inline Lane flip_sign(Lane a) { return swath::flip_sign(a.v); }
inline Lane max_or_second(Lane a, Lane b) { return swath::max_or_second(a.v, b.v); }
inline Lane min_or_second(Lane a, Lane b) { return swath::min_or_second(a.v, b.v); }
inline Lane select(bool takeFirst, Lane first, Lane second) { return takeFirst ? first : second; }

// Each SLEEF function of the list: some float within its bound of the true value.
#define SWATH_SLEEF_BOUND(fn, bound, form)                    \
  inline Lane sleef_##fn##_##bound(Lane a) {                  \
    return active->pick(Fn::fn, a.v, SWATH_SLEEF_ULP(bound)); \
  }
#define SWATH_SLEEF_FUNCTION(fn, bound, form, reference) SWATH_SLEEF_BOUND(fn, bound, form)
#include "lists/sleef_functions.def"
#undef SWATH_SLEEF_FUNCTION
#undef SWATH_SLEEF_BOUND

// Whether some combination of SLEEF values makes Op's steps give y for x.
template <class Op>
std::string check_op(std::string_view name, const std::byte* record, float x, float y) {
  typename Op::Job job;
  std::memcpy(&job, record, sizeof job);
  Chooser chooser;
  active = &chooser;
  float nearest = 0.0f;
  bool first = true, found = false;
  do {
    ++chooser.tried;
    const float r = Op::apply(job, Lane(x)).v;
    if (first) nearest = r;
    first = false;
    found = same_float_bits(bits_of(y), bits_of(r), true);
  } while (!found && chooser.next());
  active = nullptr;
  if (found) return {};
  std::ostringstream what;
  what << name << " of " << describe_bits(bits_of(x)) << " gave " << describe_bits(bits_of(y))
       << "; its steps give " << describe_bits(bits_of(nearest))
       << " with correctly rounded SLEEF values, and none of the " << chooser.tried
       << " combinations of values within the bounds gives the result";
  return what.str();
}

using Check = std::string (*)(std::string_view, const std::byte*, float, float);

const std::map<std::string_view, Check>& checks() {
  static const std::map<std::string_view, Check> table = {
      {"Log1pKernel", &check_op<Log1pKernel>},       {"Expm1Kernel", &check_op<Expm1Kernel>},
      {"SoftplusKernel", &check_op<SoftplusKernel>}, {"GeluKernel", &check_op<GeluKernel>},
      {"ErfKernel", &check_op<ErfKernel>},           {"CeluKernel", &check_op<CeluKernel>},
      {"SeluKernel", &check_op<SeluKernel>},         {"EluKernel", &check_op<EluKernel>},
  };
  return table;
}

}  // namespace probe

std::string check_steps(const KernelInfo& kernel, const std::byte* record, float x, float y) {
  const auto found = probe::checks().find(kernel.name);
  if (found == probe::checks().end()) return "no steps check for " + std::string(kernel.name);
  return found->second(kernel.name, record, x, y);
}

}  // namespace swath::test

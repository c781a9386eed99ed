// The steps check runs a kernel's reference steps (kernel_reference.h, written apart from
// kernels/) with SLEEF values chosen within each function's bound of the true value at the
// argument the steps hand it. Every combination of choices is tried, so a moved threshold or
// coefficient in a kernel gives results no combination explains.
#include "accuracy/steps_check.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "accuracy/float_bits.h"
#include "accuracy/kernel_reference.h"
#include "accuracy/reference.h"

namespace swath::accuracy {
namespace probe {

// Picks each SLEEF value of one evaluation from its candidates, and steps through every
// combination, odometer fashion: the last call's choice turns fastest. A later call's
// candidates may depend on an earlier choice (its argument does), so they are looked up anew
// on every evaluation, from a cache.
class Chooser final : public SleefValues {
 public:
  float value(Fn fn, double boundUlp, float arg) override {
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

// Whether some combination of SLEEF values makes the steps give y for x.
std::string check(const KernelReference& reference, const std::byte* record, float x, float y) {
  Chooser chooser;
  float nearest = 0.0f;
  bool first = true, found = false;
  do {
    ++chooser.tried;
    const float r = float_steps(reference.steps, record, x, chooser);
    if (first) nearest = r;
    first = false;
    found = same_float_bits(bits_of(y), bits_of(r), true);
  } while (!found && chooser.next());
  if (found) return {};
  std::ostringstream what;
  what << reference.kernel << " of " << describe_bits(bits_of(x)) << " gave "
       << describe_bits(bits_of(y)) << "; its steps give " << describe_bits(bits_of(nearest))
       << " with correctly rounded SLEEF values, and none of the " << chooser.tried
       << " combinations of values within the bounds gives the result";
  return what.str();
}

}  // namespace probe

std::string check_steps(const KernelInfo& kernel, const std::byte* record, float x, float y) {
  const KernelReference* reference = reference_for(kernel.name);
  if (reference == nullptr || reference->steps == nullptr)
    return "no reference steps for " + std::string(kernel.name);
  return probe::check(*reference, record, x, y);
}

}  // namespace swath::accuracy

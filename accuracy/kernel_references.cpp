#include <string_view>
#include <vector>

#include "accuracy/kernel_reference.h"
#include "accuracy/reference_parts.h"
#include "swath/kernel_table.h"

namespace swath::accuracy {

namespace {

class CorrectlyRounded final : public SleefValues {
 public:
  float value(Fn fn, double, float arg) override { return correctly_rounded(fn, arg); }
};

}  // namespace

SleefValues& correctly_rounded_values() {
  static CorrectlyRounded values;
  return values;
}

std::span<const KernelReference> kernel_references() {
  static const std::vector<KernelReference> all = [] {
    std::vector<KernelReference> joined;
    for (auto part : {float_kernel_references(), integer_kernel_references()})
      joined.insert(joined.end(), part.begin(), part.end());
    // A row bounded by a true function is judged against the function its accuracy column
    // names; a name the function list lacks leaves the row without a reference, which the
    // kernel matrix reports.
    for (const KernelInfo& k : table::rows()) {
      const bool bounded =
          k.accuracy.cls == AccuracyClass::sleef || k.accuracy.cls == AccuracyClass::ulp;
      if (!bounded) continue;
      if (const std::optional<Fn> fn = fn_named(k.accuracy.function))
        joined.emplace_back(k.name, *fn);
    }
    return joined;
  }();
  return all;
}

// A linear scan; the pointer stays valid because the joined vector never changes once built.
const KernelReference* reference_for(std::string_view kernel) {
  for (const KernelReference& r : kernel_references())
    if (r.kernel == kernel) return &r;
  return nullptr;
}

}  // namespace swath::accuracy

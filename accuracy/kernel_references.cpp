#include <string_view>
#include <vector>

#include "accuracy/kernel_reference.h"
#include "accuracy/reference_parts.h"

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
    return joined;
  }();
  return all;
}

const KernelReference* reference_for(std::string_view kernel) {
  for (const KernelReference& r : kernel_references())
    if (r.kernel == kernel) return &r;
  return nullptr;
}

}  // namespace swath::accuracy

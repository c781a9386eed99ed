/*
 * Evaluates a kernel's reference one element at a time, with the SLEEF values supplied from
 * outside. Every public method goes through result(); they differ in which SleefValues they pass
 * and whether they store the bits or compare them.
 */
#include "verify/kernel_steps.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string_view>

#include "verify/verifier.h"

namespace swath::verify {

namespace {

// Correctly rounded values moved one unit up.
class MovedUp final : public accuracy::SleefValues {
 public:
  // Upwards means towards +infinity, so a negative value moves closer to zero.
  float value(accuracy::Fn fn, double, float arg) override {
    return std::nextafter(accuracy::correctly_rounded(fn, arg), INFINITY);
  }
};

const std::byte* address_in(const void* record, const ArrayInfo& array) {
  const std::byte* address;
  std::memcpy(&address, static_cast<const std::byte*>(record) + array.offset, sizeof address);
  return address;
}

}  // namespace

uint64_t KernelSteps::result(const void* record, float x, accuracy::SleefValues& sleef) const {
  if (reference_.function) return accuracy::bits_of(sleef.value(*reference_.function, 0, x));
  const uint64_t in = accuracy::bits_of(x);
  // Starts at zero so that the bytes above a narrower output stay zero and whole words can be
  // compared.
  uint64_t out = 0;
  reference_.steps(static_cast<const std::byte*>(record), 0, &in, &out, sleef);
  return out;
}

void KernelSteps::evaluate(const void* record, int64_t n) const {
  const std::byte* in = address_in(record, kernel_.arrays[0]);
  auto* out = const_cast<std::byte*>(address_in(record, kernel_.arrays[1]));
  const std::size_t size = elem_type_size(kernel_.arrays[1].type);
  for (int64_t i = 0; i < n; ++i) {
    float x;
    std::memcpy(&x, in + i * 4, sizeof x);
    const uint64_t y = result(record, x, accuracy::correctly_rounded_values());
    // Stores the low bytes of y, which relies on a little-endian machine.
    std::memcpy(out + static_cast<std::size_t>(i) * size, &y, size);
  }
}

uint64_t KernelSteps::branches(const void* record, float x) const {
  MovedUp up;
  return result(record, x, accuracy::correctly_rounded_values()) != result(record, x, up);
}

uint64_t KernelSteps::nearest(const void* record, float x) const {
  return result(record, x, accuracy::correctly_rounded_values());
}

const KernelSteps* kernel_steps(const KernelInfo& kernel) {
  // Built once, on the first call. Map nodes don't move, so the returned pointers stay valid until
  // static destruction.
  static const std::map<std::string_view, KernelSteps> all = [] {
    std::map<std::string_view, KernelSteps> steps;
    for (const KernelInfo& k : kernel_table()) {
      const accuracy::KernelReference* reference = accuracy::reference_for(k.name);
      // Only rows with a reference that verifiable() accepts get in; any other name yields
      // nullptr.
      if (reference != nullptr && verifiable(k)) steps.emplace(k.name, KernelSteps(k, *reference));
    }
    return steps;
  }();
  const auto found = all.find(kernel.name);
  return found == all.end() ? nullptr : &found->second;
}

}  // namespace swath::verify

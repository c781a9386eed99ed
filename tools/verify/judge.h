// The verdict on one result of one kernel, by the kernel's accuracy class in the table:
//   exact   the kernel's own binary32 steps, bit for bit (a NaN as any NaN where the row leaves
//           NaN bits open); the distance is the lattice distance from the steps' result
//   SLEEF, ULP   within the bound of the correctly rounded true value (reference.h); the
//           distance is that error in ulps
//   steps   what the steps give for some SLEEF value within its bound (steps_check.h); the
//           distance of a finite result from the finite true function (true_functions.h) is
//           shown, not judged
// Every class: the absolute and relative error of a finite float result from the finite true
// function (true_functions.h), shown, not judged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "accuracy/reference.h"
#include "swath/engine.h"
#include "verify/kernel_steps.h"
#include "verify/true_functions.h"

namespace swath::verify {

// Element i's bits from an array of elements of `size` bytes (1, 2, 4 or 8), little-endian.
inline uint64_t element_bits(std::size_t size, const void* array, std::size_t i) {
  const auto* p = static_cast<const std::byte*>(array) + i * size;
  switch (size) {
    case 1:
      return static_cast<uint64_t>(*p);
    case 2: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case 4: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    default: {
      uint64_t v;
      std::memcpy(&v, p, 8);
      return v;
    }
  }
}
inline uint64_t element_bits(ElemType type, const void* array, std::size_t i) {
  return element_bits(elem_type_size(type), array, i);
}
// "0x7fc00001 (nan)", "0x40490fdb (3.1415927)", "0x000000ff (255)": bits, then the value.
std::string describe_element(ElemType type, uint64_t bits);
bool element_is_nan(ElemType type, uint64_t bits);

struct Verdict {
  bool inClass = true;
  double distance = 0;  // ulps (or integer units); NaN when there is none to show
};

class Judge {
 public:
  // `record` holds the parameters the kernel runs with (the table's usual values). `steps`,
  // where given, lets the steps class accept the result of correctly rounded SLEEF values
  // without the full search.
  Judge(const KernelInfo& kernel, const void* record, const KernelSteps* steps = nullptr);

  const KernelInfo& kernel() const { return kernel_; }
  ElemType output_type() const { return output_; }
  bool needs_steps() const { return kernel_.accuracy.cls == AccuracyClass::exact; }
  // Whether the distance is what the class judges (not for the steps class).
  bool distance_judged() const { return kernel_.accuracy.cls != AccuracyClass::steps; }
  // What results are judged against, for the report.
  std::string reference() const;
  // The function the errors are measured from ("asin(x)"); empty when there is none.
  std::string true_formula() const { return trueFunc_ ? trueFunc_->formula : std::string(); }
  // The true function at x where it is finite and the output a float type; NaN otherwise.
  double true_value(float x) const;
  // The float value of result bits y, for the error from the true value.
  double value_of(uint64_t y) const;

  // The verdict on result y for input x; `steps` is the steps' own result (exact class).
  Verdict judge(float x, uint64_t y, uint64_t steps) const;
  // One line on why y lies outside the class.
  std::string why(float x, uint64_t y, uint64_t steps) const;
  // Whether two paths' results are the same: equal bits, or both NaN where NaN bits are open.
  bool same(uint64_t a, uint64_t b) const;

 private:
  double distance_between(uint64_t a, uint64_t b) const;

  const KernelInfo& kernel_;
  const KernelSteps* steps_;
  ElemType output_;
  std::vector<std::byte> record_;
  std::optional<accuracy::Fn> fn_;        // SLEEF and ULP classes
  std::optional<TrueFunction> trueFunc_;  // every class that has one
  std::vector<float> params_;             // the f32 parameters, for trueFunc_
};

}  // namespace swath::verify

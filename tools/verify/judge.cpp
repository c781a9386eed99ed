/*
 * Decides whether one result, given as raw bits, is acceptable for its input under the kernel's
 * accuracy class, and how far off it is. The constructor settles everything that depends on the
 * kernel alone: the reference function, the true function and the f32 parameters. judge() then
 * gives verdict and distance, and why() puts the same criterion into words, so the two must change
 * together. The true function serves for distances and errors that are shown and takes no part in
 * a verdict.
 */
#include "verify/judge.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "accuracy/kernel_reference.h"
#include "accuracy/steps_check.h"
#include "element_bits.h"

namespace swath::verify {

namespace {

// Takes the low 32 bits as a binary32, so it fits only results of f32 output.
float float_from(uint64_t bits) {
  const auto u = static_cast<uint32_t>(bits);
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// Position on a sign-magnitude lattice: +0 and -0 are one point.
int64_t lattice_key(uint64_t bits, int signBit) {
  const uint64_t magnitude = bits & ((uint64_t{1} << signBit) - 1);
  // Negative values count downwards from zero, so 0x80000001 becomes -1 and 0x00000001 becomes 1:
  // two steps apart, with both zeros at 0 between them.
  return (bits >> signBit) & 1 ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

}  // namespace

bool element_is_nan(ElemType type, uint64_t bits) { return tools::is_nan_bits(type, bits); }

std::string describe_element(ElemType type, uint64_t bits) {
  char text[64];
  const tools::ElementFormat f = tools::element_format(type);
  // Two digits per byte, so leading zeros are printed and the text shows the width of the type.
  const int hexDigits = static_cast<int>(2 * f.bytes);
  const auto hex = static_cast<unsigned long long>(bits);
  if (f.kind == tools::ElemKind::binary_float) {
    // Enough significant digits to tell any two values of the type apart (9 for binary32).
    const int digits = static_cast<int>(std::ceil(1 + (f.mantissaBits + 1) * std::log10(2.0)));
    std::snprintf(text, sizeof text, "0x%0*llx (%.*g)", hexDigits, hex, digits,
                  tools::float_value(type, bits));
  } else {
    std::snprintf(text, sizeof text, "0x%0*llx (%lld)", hexDigits, hex,
                  static_cast<long long>(tools::integer_value(type, bits)));
  }
  return text;
}

// The record is copied, but kernel and steps are kept by reference and pointer and must outlive
// the Judge.
Judge::Judge(const KernelInfo& kernel, const void* record, const KernelSteps* steps)
    : kernel_(kernel),
      steps_(steps),
      output_(kernel.output),
      record_(static_cast<const std::byte*>(record),
              static_cast<const std::byte*>(record) + kernel.jobSize) {
  const Accuracy& a = kernel.accuracy;
  if (a.cls == AccuracyClass::sleef || a.cls == AccuracyClass::ulp) {
    // The true function of the kernel's reference in accuracy/, not the table's own word.
    const accuracy::KernelReference* reference = accuracy::reference_for(kernel.name);
    if (reference != nullptr) fn_ = reference->function;
    // Throwing here is what lets judge() and why() dereference fn_ without a test in the SLEEF and
    // ULP classes.
    if (!fn_) {
      throw std::runtime_error(std::string(kernel.name) +
                               ": no reference function in accuracy/ to judge it by");
    }
  }
  trueFunc_ = true_function(kernel);
  for (const ParamInfo& p : kernel.params) {
    if (p.type != ParamType::f32) continue;
    float value;
    std::memcpy(&value, record_.data() + p.offset, sizeof value);
    // Parameters of other types are skipped, so an index into params_ counts f32 parameters only,
    // in table order.
    params_.push_back(value);
  }
}

std::string Judge::reference() const {
  const Accuracy& a = kernel_.accuracy;
  switch (a.cls) {
    case AccuracyClass::exact:
      return "its own binary32 steps";
    case AccuracyClass::sleef:
    case AccuracyClass::ulp:
      return std::string(a.function) + ", correctly rounded";
    case AccuracyClass::steps:
      return "its steps, SLEEF " + std::string(a.function) + " within bound" +
             (trueFunc_ ? "; shown: distance from " + trueFunc_->formula : "");
  }
  return "";
}

double Judge::true_value(float x) const {
  if (!trueFunc_ || tools::element_format(output_).kind != tools::ElemKind::binary_float)
    return std::numeric_limits<double>::quiet_NaN();
  const double t = trueFunc_->value(x, params_.data());
  // An infinite true value also becomes NaN, since no finite error can be measured from it.
  return std::isfinite(t) ? t : std::numeric_limits<double>::quiet_NaN();
}

double Judge::value_of(uint64_t y) const { return tools::float_value(output_, y); }

bool Judge::same(uint64_t a, uint64_t b) const {
  if (a == b) return true;
  // Where the row fixes NaN bits, two NaNs with different payloads count as different.
  return !kernel_.accuracy.nanBitsFixed && element_is_nan(output_, a) && element_is_nan(output_, b);
}

double Judge::distance_between(uint64_t a, uint64_t b) const {
  const bool nanA = element_is_nan(output_, a), nanB = element_is_nan(output_, b);
  // One NaN against a number is infinitely far, two NaNs are at 0. With fixed NaN bits a result
  // can thus be outside its class at distance 0.
  if (nanA || nanB) return nanA && nanB ? 0 : INFINITY;
  const tools::ElementFormat f = tools::element_format(output_);
  // Floats are compared by lattice position, so the largest finite float and infinity are 1 apart;
  // integer outputs by plain difference, so 255 and 250 are 5 apart.
  const int64_t d = f.kind == tools::ElemKind::binary_float
                        ? lattice_key(a, tools::sign_bit(f)) - lattice_key(b, tools::sign_bit(f))
                        : tools::integer_value(output_, a) - tools::integer_value(output_, b);
  return std::fabs(static_cast<double>(d));
}

Verdict Judge::judge(float x, uint64_t y, uint64_t steps) const {
  switch (kernel_.accuracy.cls) {
    case AccuracyClass::exact:
      return {same(y, steps), distance_between(y, steps)};
    case AccuracyClass::sleef:
    case AccuracyClass::ulp: {
      const double e = accuracy::ulp_error(*fn_, x, float_from(y));
      // The bound itself is still inside. A NaN error fails the comparison, so it counts as
      // outside.
      return {e <= kernel_.accuracy.boundUlp, e};
    }
    case AccuracyClass::steps: {
      const float value = float_from(y);
      // The cheap comparison comes first and a match skips the search in check_steps(), whose
      // empty text means that the value is allowed. Without steps_ the search decides alone.
      const bool ok = (steps_ && same(y, steps_->nearest(record_.data(), x))) ||
                      accuracy::check_steps(kernel_, record_.data(), x, value).empty();
      // Stays NaN, meaning nothing to show, unless there is a true function and both its value and
      // the result are finite.
      double d = std::numeric_limits<double>::quiet_NaN();
      if (trueFunc_ && std::isfinite(value)) {
        const double t = trueFunc_->value(x, params_.data());
        if (std::isfinite(t)) d = accuracy::ulp_error_from(t, value);
      }
      return {ok, d};
    }
  }
  return {false, 0};
}

std::string Judge::why(float x, uint64_t y, uint64_t steps) const {
  const Accuracy& a = kernel_.accuracy;
  char bound[64];
  switch (a.cls) {
    case AccuracyClass::exact:
      return "the steps give " + describe_element(output_, steps);
    case AccuracyClass::sleef:
    case AccuracyClass::ulp:
      std::snprintf(bound, sizeof bound, "%.3g ulp from %s, bound %.1f",
                    accuracy::ulp_error(*fn_, x, float_from(y)), std::string(a.function).c_str(),
                    a.boundUlp);
      // Adds the correctly rounded value with its bits, always as f32, so that it can be set
      // beside the failing result.
      return bound + std::string("; correctly rounded ") + describe_element(ElemType::f32, [&] {
               const float r = accuracy::correctly_rounded(*fn_, x);
               uint32_t u;
               std::memcpy(&u, &r, sizeof u);
               return u;
             }());
    case AccuracyClass::steps:
      // The text check_steps() returns for a refused value is the reason itself.
      return accuracy::check_steps(kernel_, record_.data(), x, float_from(y));
  }
  return "";
}

}  // namespace swath::verify

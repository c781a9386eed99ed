/*
 * Maps a kernel to a double-precision formula and the text that names it, so that a float result
 * can be measured against a value with a far smaller rounding error. Kernels of the sleef and ulp
 * classes take their function from the accuracy library; the others are looked up by name in a
 * constant table of lambdas. A lookup builds a fresh result that the caller owns, and finding no
 * entry is an ordinary outcome, not an error.
 */
#include "verify/true_functions.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "accuracy/reference.h"

namespace swath::verify {

namespace {

// expm1 keeps the digits that exp(x) - 1 cancels near 0: at x = 1e-20 exp(x) rounds to 1 and the
// difference would be 0, while expm1 gives 1e-20.
double elu_like(double x, double alpha) { return x > 0 ? x : alpha * std::expm1(x); }
// Saturates the hard sigmoid shapes: HardSwish at x = 3 gets 3 / 6 + 0.5 = 1 and returns x itself,
// and at x = -3 it gets 0.
double clamp_unit(double v) { return std::clamp(v, 0.0, 1.0); }

struct Row {
  std::string_view kernel;
  const char* formula;
  // The lambdas index p by position, so a row must follow its kernel's parameter order: with p =
  // {0.5, 1}, Shrink gives 2 - 0.5 = 1.5 at x = 2 and 0 at x = 1. They must stay captureless to
  // convert to this pointer.
  double (*value)(double, const float*);
};

// clang-format off
const Row kRows[] = {
    {"NegKernel", "-x", [](double x, const float*) { return -x; }},
    {"AbsKernel", "|x|", [](double x, const float*) { return std::fabs(x); }},
    {"SquareKernel", "x^2", [](double x, const float*) { return x * x; }},
    {"SqrtKernel", "sqrt(x)", [](double x, const float*) { return std::sqrt(x); }},
    {"ReciprocalKernel", "1 / x", [](double x, const float*) { return 1 / x; }},
    {"RsqrtKernel", "1 / sqrt(x)", [](double x, const float*) { return 1 / std::sqrt(x); }},
    {"AffineKernel", "alpha x + beta", [](double x, const float* p) { return p[0] * x + p[1]; }},
    {"FloorKernel", "floor(x)", [](double x, const float*) { return std::floor(x); }},
    {"CeilKernel", "ceil(x)", [](double x, const float*) { return std::ceil(x); }},
    {"TruncKernel", "trunc(x)", [](double x, const float*) { return std::trunc(x); }},
    {"RoundKernel", "x to the nearest integer, ties to even",
     [](double x, const float*) { return std::nearbyint(x); }},
    {"SignKernel", "sign(x)", [](double x, const float*) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; }},
    {"ShrinkKernel", "x -+ bias beyond +-threshold, else 0",
     [](double x, const float* p) { return x < -p[1] ? x + p[0] : x > p[1] ? x - p[0] : 0.0; }},
    {"ClipKernel", "min(max(x, minValue), maxValue)",
     [](double x, const float* p) { return std::min<double>(std::max<double>(x, p[0]), p[1]); }},
    {"HardSwishKernel", "x clamp(x / 6 + 1/2, 0, 1)",
     [](double x, const float*) { return x * clamp_unit(x / 6 + 0.5); }},
    {"HardSigmoidKernel", "clamp(alpha x + beta, 0, 1)",
     [](double x, const float* p) { return clamp_unit(p[0] * x + p[1]); }},
    {"ThresholdedReluKernel", "x > alpha ? x : 0",
     [](double x, const float* p) { return x > p[0] ? x : 0.0; }},
    {"SoftsignKernel", "x / (1 + |x|)", [](double x, const float*) { return x / (1 + std::fabs(x)); }},
    {"CastFloatToHalfKernel", "x", [](double x, const float*) { return x; }},
    {"Log1pKernel", "log(1 + x)", [](double x, const float*) { return std::log1p(x); }},
    {"Expm1Kernel", "exp(x) - 1", [](double x, const float*) { return std::expm1(x); }},
    {"SoftplusKernel", "log(1 + exp(x))",
     [](double x, const float*) { return std::max(x, 0.0) + std::log1p(std::exp(-std::fabs(x))); }},
    {"GeluKernel", "x/2 (1 + erf(x / sqrt 2))",
     [](double x, const float*) { return 0.5 * x * (1 + std::erf(x / std::sqrt(2.0))); }},
    {"ErfKernel", "erf(x)", [](double x, const float*) { return std::erf(x); }},
    {"CeluKernel", "max(x, 0) + min(alpha (exp(x / alpha) - 1), 0)",
     [](double x, const float* p) {
       // For a positive alpha one term is 0 on either side of x = 0: with alpha = 2, x = 3 gives 3
       // + 0 and x = -2 gives 0 + 2 (exp(-1) - 1), about -1.264.
       return std::max(x, 0.0) + std::min(p[0] * std::expm1(x / p[0]), 0.0);
     }},
    {"SeluKernel", "gamma (x > 0 ? x : alpha (exp(x) - 1))",
     [](double x, const float* p) { return p[1] * elu_like(x, p[0]); }},
    {"EluKernel", "x > 0 ? x : alpha (exp(x) - 1)",
     [](double x, const float* p) { return elu_like(x, p[0]); }},
};
// clang-format on

}  // namespace

std::optional<TrueFunction> true_function(const KernelInfo& kernel) {
  const Accuracy& a = kernel.accuracy;
  if (a.cls == AccuracyClass::sleef || a.cls == AccuracyClass::ulp) {
    const std::optional<accuracy::Fn> fn = accuracy::fn_named(a.function);
    // An unknown function name ends the lookup here; the table below is not tried for these
    // classes.
    if (!fn) return std::nullopt;
    // f is captured by value, so the result stays usable after this call. Narrowing x loses
    // nothing when it was widened from a float input.
    return TrueFunction{std::string(a.function) + "(x)", [f = *fn](double x, const float*) {
                          return accuracy::true_value(f, static_cast<float>(x));
                        }};
  }
  for (const Row& row : kRows) {
    if (row.kernel == kernel.name) return TrueFunction{row.formula, row.value};
  }
  return std::nullopt;
}

}  // namespace swath::verify

/*
 * Looks up a kernel by name in a small table and returns its formula as text with a function that
 * evaluates it in double precision. The lambdas capture nothing, so they convert to plain function
 * pointers, and the rows that need parameters read them by position from p.
 */
#include "verify/true_functions.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace swath::verify {

namespace {

// expm1 keeps the digits that exp(x) - 1 would lose near 0. A NaN fails the comparison and comes
// out of expm1 as NaN.
double elu_like(double x, double alpha) { return x > 0 ? x : alpha * std::expm1(x); }

struct Row {
  std::string_view kernel;
  const char* formula;
  double (*value)(double, const float*);
};

// clang-format off
const Row kRows[] = {
    {"Log1pKernel", "log(1 + x)", [](double x, const float*) { return std::log1p(x); }},
    {"Expm1Kernel", "exp(x) - 1", [](double x, const float*) { return std::expm1(x); }},
    {"SoftplusKernel", "log(1 + exp(x))",
     [](double x, const float*) { return std::max(x, 0.0) + std::log1p(std::exp(-std::fabs(x))); }},
    {"GeluKernel", "x/2 (1 + erf(x / sqrt 2))",
     [](double x, const float*) { return 0.5 * x * (1 + std::erf(x / std::sqrt(2.0))); }},
    {"ErfKernel", "erf(x)", [](double x, const float*) { return std::erf(x); }},
    {"CeluKernel", "max(x, 0) + min(alpha (exp(x / alpha) - 1), 0)",
     [](double x, const float* p) {
       // With alpha 2 and x = -2 this is 0 + 2 (exp(-1) - 1), about -1.264. For positive x and
       // alpha the second term is 0. p[0] is a divisor, so it must not be 0.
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
  for (const Row& row : kRows) {
    if (row.kernel == kernel.name) return TrueFunction{row.formula, row.value};
  }
  return std::nullopt;
}

}  // namespace swath::verify

// Eigen's vectorised functions (its packet math: exp, log, log2, log10, expm1, log1p, erf, and
// the activations written as Eigen array expressions of them) as peers of the kernels. Compiled
// with AVX-512 enabled, so that Eigen evaluates 16 lanes at a time; its rows have no entry on a
// CPU without AVX-512.
#include <Eigen/Core>
#include <unsupported/Eigen/SpecialFunctions>

#include "peer_entries.h"

namespace swath::yardsticks {
namespace {

using Array = Eigen::Array<float, Eigen::Dynamic, 1>;
using In = Eigen::Map<const Array>;
using Out = Eigen::Map<Array>;

// out = f(in) for an Eigen array expression f.
#define SWATH_EIGEN_RANGE(name, expression)           \
  void name(const float* in, float* out, int64_t n) { \
    const In x(in, n);                                \
    Out(out, n) = (expression);                       \
  }
SWATH_EIGEN_RANGE(eigen_exp, x.exp())
SWATH_EIGEN_RANGE(eigen_log, x.log())
SWATH_EIGEN_RANGE(eigen_log2, x.log2())
SWATH_EIGEN_RANGE(eigen_log10, x.log10())
SWATH_EIGEN_RANGE(eigen_expm1, x.expm1())
SWATH_EIGEN_RANGE(eigen_log1p, x.log1p())
SWATH_EIGEN_RANGE(eigen_erf, x.erf())
SWATH_EIGEN_RANGE(eigen_gelu, 0.5f * x * (1.0f + (x * 0.70710678f).erf()))
SWATH_EIGEN_RANGE(eigen_softplus, x.max(0.0f) + ((-x.abs()).exp() + 1.0f).log())
SWATH_EIGEN_RANGE(eigen_elu, (x > 0.0f).select(x, x.exp() - 1.0f))
// With the parameters' usual values (alpha 1.6732632 and gamma 1.050701; Celu's alpha 1).
SWATH_EIGEN_RANGE(eigen_selu, 1.050701f * (x > 0.0f).select(x, 1.6732632f * (x.exp() - 1.0f)))
SWATH_EIGEN_RANGE(eigen_celu, x.max(0.0f) + ((x / 1.0f).exp() - 1.0f).min(0.0f))
#undef SWATH_EIGEN_RANGE

bool cpu_has_avx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
}

template <PeerRangeFn kFn>
KernelEntry entry() {
  return cpu_has_avx512() ? peer_entry<kFn> : nullptr;
}

}  // namespace

std::span<const PeerRow> eigen_peers() {
  static const PeerRow rows[] = {
      {"Eigen", "ExpKernel", entry<eigen_exp>(), "inf from 88.38 (early overflow)"},
      {"Eigen", "LogKernel", entry<eigen_log>(), "1.0e6 ulp (subnormals)"},
      {"Eigen", "Log2Kernel", entry<eigen_log2>(), "7.5e5 ulp (subnormals)"},
      {"Eigen", "Log10Kernel", entry<eigen_log10>(), "2.05 ulp"},
      {"Eigen", "Expm1Kernel", entry<eigen_expm1>(), "inf from 88.38 (early overflow)"},
      {"Eigen", "Log1pKernel", entry<eigen_log1p>(), "2.44 ulp"},
      {"Eigen", "ErfKernel", entry<eigen_erf>(), "36.8 ulp"},
      {"Eigen", "GeluKernel", entry<eigen_gelu>(), "2.0e8 ulp (at -5.61)"},
      {"Eigen", "SoftplusKernel", entry<eigen_softplus>(), "1.7e7 ulp (at -28.4)"},
      {"Eigen", "EluKernel", entry<eigen_elu>(), "1.7e7 ulp (at -3e-8)"},
      {"Eigen", "SeluKernel", entry<eigen_selu>(), "1.7e7 ulp (at -3.7e-27)"},
      {"Eigen", "CeluKernel", entry<eigen_celu>(), "1.7e7 ulp (at -3e-8)"},
  };
  return rows;
}

}  // namespace swath::yardsticks

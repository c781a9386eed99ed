#include "accuracy/reference.h"

#include <mpfr.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace swath::accuracy {
namespace {

using MpfrFn = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

struct FnInfo {
  Fn fn;
  std::string_view name;
  double (*libm)(double);
  MpfrFn mpfr;
};

// In the order of Fn, from the same list.
const FnInfo kFns[] = {
#define SWATH_SLEEF_FUNCTION(fn, bound, form, reference) \
  {Fn::fn, #fn, [](double v) { return std::fn(v); }, reference},
#define SWATH_SLEEF_BOUND(fn, bound, form)
#include "lists/math_functions.def"
#undef SWATH_SLEEF_FUNCTION
#undef SWATH_SLEEF_BOUND
};

const FnInfo& info(Fn fn) { return kFns[static_cast<int>(fn)]; }

// libm's double results are within a few double ulps (2^-50 relative) of the truth. A double
// this close (relatively) to a point where the answer changes leaves the answer to MPFR.
constexpr double kMargin = 0x1p-44;
// An error this close to a caller's bound is recomputed with MPFR before it is compared.
constexpr double kBoundMargin = 0x1p-20;
// The magnitude from which binary32 rounds to infinity: FLT_MAX + ulp/2 = (2^25 - 1) * 2^103.
constexpr double kOverflowThreshold = 0x1.ffffffp127;
constexpr int kMaxUlpExponent = 104;   // the ulp of FLT_MAX
constexpr int kMinUlpExponent = -149;  // the ulp of every float below 2^-125
constexpr mpfr_prec_t kPrecision = 256;

bool near(double a, double point) { return std::fabs(a - point) <= kMargin * point; }

int ulp_exponent_of_binade(long binade) {
  return static_cast<int>(std::clamp<long>(binade - 23, kMinUlpExponent, kMaxUlpExponent));
}

// The true value to 256 bits, with MPFR's ternary: the sign of (rounded - true).
class Precise {
 public:
  Precise(Fn fn, float x) {
    mpfr_init2(value_, kPrecision);
    mpfr_t in;
    mpfr_init2(in, 24);
    mpfr_set_flt(in, x, MPFR_RNDN);
    ternary_ = info(fn).mpfr(value_, in, MPFR_RNDN);
    mpfr_clear(in);
  }
  ~Precise() { mpfr_clear(value_); }
  Precise(const Precise&) = delete;
  Precise& operator=(const Precise&) = delete;

  bool nan() const { return mpfr_nan_p(value_); }
  bool inf() const { return mpfr_inf_p(value_); }
  bool zero() const { return mpfr_zero_p(value_); }
  bool negative() const { return mpfr_signbit(value_); }

  // The sign of |true| - m * 2^e, exact even where the 256-bit value rounded onto m * 2^e.
  int compare_magnitude(unsigned long m, long e) const {
    const int c = mpfr_cmpabs_ui_2exp(m, e);
    if (c != 0 || ternary_ == 0) return c;
    const bool roundedAway = negative() ? ternary_ < 0 : ternary_ > 0;
    return roundedAway ? -1 : 1;
  }

  int ulp_exponent() const {
    if (zero()) return kMinUlpExponent;
    // |value| lies in [2^(e-1), 2^e); the true value may lie just below 2^(e-1).
    const long e = mpfr_get_exp(value_);
    return ulp_exponent_of_binade(compare_magnitude(1, e - 1) < 0 ? e - 2 : e - 1);
  }

  // |actual - true| / 2^ulpExponent.
  double distance(float actual, int ulpExponent) const {
    mpfr_t d;
    mpfr_init2(d, kPrecision + 64);
    mpfr_set_flt(d, actual, MPFR_RNDN);
    mpfr_sub(d, d, value_, MPFR_RNDN);
    mpfr_abs(d, d, MPFR_RNDN);
    mpfr_mul_2si(d, d, -ulpExponent, MPFR_RNDN);
    const double out = mpfr_get_d(d, MPFR_RNDN);
    mpfr_clear(d);
    return out;
  }

 private:
  int mpfr_cmpabs_ui_2exp(unsigned long m, long e) const {
    mpfr_t a;
    mpfr_init2(a, kPrecision);
    mpfr_abs(a, value_, MPFR_RNDN);
    const int c = mpfr_cmp_ui_2exp(a, m, e);
    mpfr_clear(a);
    return c;
  }

  mpfr_t value_;
  int ternary_ = 0;
};

// MPFR rounds to 24 bits in binary32's exponent range, subnormals included.
float mpfr_correctly_rounded(Fn fn, float x) {
  const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
  mpfr_set_emin(-148);  // 2^-149 = 0.5 * 2^-148
  mpfr_set_emax(128);
  mpfr_t in, out;
  mpfr_init2(in, 24);
  mpfr_init2(out, 24);
  mpfr_set_flt(in, x, MPFR_RNDN);
  int ternary = info(fn).mpfr(out, in, MPFR_RNDN);
  ternary = mpfr_check_range(out, ternary, MPFR_RNDN);
  mpfr_subnormalize(out, ternary, MPFR_RNDN);
  const float result = mpfr_get_flt(out, MPFR_RNDN);
  mpfr_clear(in);
  mpfr_clear(out);
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  return result;
}

// True when the double d, rounded to the float f, lies so near a rounding boundary between f
// and a neighbour that libm's error could put it on the wrong side.
bool near_rounding_boundary(double d, float f) {
  const double a = std::fabs(d), g = std::fabs(static_cast<double>(f));
  if (std::isinf(g)) return near(a, kOverflowThreshold);
  const double below = g > 0 ? (g + std::nextafter(static_cast<float>(g), 0.0f)) / 2 : 0;
  const double above =
      g == FLT_MAX ? kOverflowThreshold : (g + std::nextafter(static_cast<float>(g), INFINITY)) / 2;
  return (below > 0 && near(a, below)) || near(a, above);
}

// The error with MPFR's value: for the cases double cannot decide.
double precise_error(Fn fn, float x, float actual) {
  const Precise p(fn, x);
  if (std::isinf(actual)) {
    if (std::signbit(actual) != p.negative() || p.compare_magnitude((1ul << 25) - 1, 103) < 0)
      return INFINITY;
    if (p.compare_magnitude(1, 128) >= 0) return 0;
    // (2^128 - |true|) / 2^104, as 2^23 less the distance from 2^127.
    return std::ldexp(1.0, 127 - kMaxUlpExponent) -
           p.distance(std::copysign(0x1p127f, actual), kMaxUlpExponent);
  }
  return p.distance(actual, p.ulp_exponent());
}

// Position on the binary32 lattice: +0 and -0 are 0, each step away from zero is one float.
int64_t lattice_key(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  const int64_t magnitude = u & 0x7fffffffu;
  return (u >> 31) ? -magnitude : magnitude;
}

float float_at_key(int64_t key) {
  const uint32_t u =
      key < 0 ? (0x80000000u | static_cast<uint32_t>(-key)) : static_cast<uint32_t>(key);
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

}  // namespace

std::string_view fn_name(Fn fn) { return info(fn).name; }

std::optional<Fn> fn_named(std::string_view name) {
  for (const FnInfo& f : kFns)
    if (f.name == name) return f.fn;
  return std::nullopt;
}

double true_value(Fn fn, float x) { return info(fn).libm(static_cast<double>(x)); }

float correctly_rounded(Fn fn, float x) {
  const double d = true_value(fn, x);
  const float f = static_cast<float>(d);
  if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
  if (d == 0 || std::isinf(d) || !near_rounding_boundary(d, f)) return f;
  return mpfr_correctly_rounded(fn, x);
}

double ulp_error_from(double t, float actual) {
  const double a = actual;
  if (std::isnan(t) || std::isnan(a)) return std::isnan(t) && std::isnan(a) ? 0 : INFINITY;
  if (std::isinf(t)) return a == t ? 0 : INFINITY;
  if (std::isinf(a)) {
    if (std::signbit(a) != std::signbit(t) || std::fabs(t) < kOverflowThreshold) return INFINITY;
    return std::max(0.0, std::ldexp(0x1p128 - std::fabs(t), -kMaxUlpExponent));
  }
  const int ulpExp = t == 0 ? kMinUlpExponent : ulp_exponent_of_binade(std::ilogb(t));
  return std::ldexp(std::fabs(a - t), -ulpExp);
}

// The error from libm's double, or from MPFR where double cannot decide: a true value near
// the overflow threshold, or an error near a multiple of half an ulp, the bounds callers
// compare with (0.5 is correct rounding). The latter also covers a true value near a power of
// two, where double may pick the wrong binade: a float's distance from 2^k is a multiple of
// half an ulp of either binade.
double ulp_error(Fn fn, float x, float actual) {
  const double t = true_value(fn, x);
  const double e = ulp_error_from(t, actual);
  if (std::isnan(t) || std::isinf(t) || std::isnan(actual)) return e;
  if (std::isinf(actual)) {
    const bool sameSign = std::signbit(actual) == std::signbit(t);
    return sameSign && near(std::fabs(t), kOverflowThreshold) ? precise_error(fn, x, actual) : e;
  }
  if (e < 0.25 || std::fabs(2 * e - std::round(2 * e)) > kBoundMargin) return e;
  return precise_error(fn, x, actual);
}

std::vector<float> floats_within(Fn fn, float x, double boundUlp) {
  const double t = true_value(fn, x);
  if (std::isnan(t)) return {std::numeric_limits<float>::quiet_NaN()};
  if (std::isinf(t)) return {static_cast<float>(t)};
  const auto within = [&](int64_t key) {
    const float y = float_at_key(key);
    const double e = ulp_error(fn, x, y);
    if (std::fabs(e - boundUlp) > kBoundMargin * std::max(1.0, boundUlp)) return e <= boundUlp;
    return precise_error(fn, x, y) <= boundUlp;
  };
  constexpr int64_t kInfKey = 0x7f800000;
  const int64_t centre = lattice_key(correctly_rounded(fn, x));
  if (!within(centre)) return {};
  int64_t lo = centre, hi = centre;
  while (lo > -kInfKey && within(lo - 1)) --lo;
  while (hi < kInfKey && within(hi + 1)) ++hi;
  std::vector<float> out;
  for (int64_t k = lo; k <= hi; ++k) {
    if (k == 0) out.push_back(-0.0f);
    out.push_back(float_at_key(k));
  }
  return out;
}

uint64_t ulp_distance(float a, float b) {
  if (std::isnan(a) || std::isnan(b))
    return std::isnan(a) && std::isnan(b) ? 0 : std::numeric_limits<uint64_t>::max();
  const int64_t d = lattice_key(a) - lattice_key(b);
  return static_cast<uint64_t>(d < 0 ? -d : d);
}

}  // namespace swath::accuracy

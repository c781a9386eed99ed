// The references of the float kernels, each written from the kernel's definition: every
// arithmetic step one binary32 operation in the order given (this file is built with
// -ffp-contract=off), comparisons ordered, constants from their bit patterns.
#include <cmath>

#include "accuracy/element_forms.h"
#include "accuracy/reference_parts.h"
#include "lists/sleef_names.h"
#include "swath/abi.h"

namespace swath::accuracy {
namespace {

using forms::steps_of;

// ---- Pieces ---------------------------------------------------------------------------------

float with_sign_inverted(float x) { return float_of(bits_of(x) ^ 0x80000000u); }
float with_sign_cleared(float x) { return float_of(bits_of(x) & 0x7FFFFFFFu); }
float with_sign_set(float x) { return float_of(bits_of(x) | 0x80000000u); }

// The selections of the activations: a NaN operand, or equal operands, give b.
float select_min(float a, float b) { return a < b ? a : b; }
float select_max(float a, float b) { return a > b ? a : b; }
// A NaN v becomes 1 in select_min and stays 1 in select_max, so the result always lies in [0, 1].
float clamp_unit(float v) { return select_max(select_min(v, 1.0f), 0.0f); }

// Each SLEEF function of the list, as the steps call it (exp_u10 for Sleef_expf_u10): the value
// `sleef` hands back for its function and bound.
#define SWATH_SLEEF_BOUND(fn, bound, form)                 \
  inline float fn##_##bound(SleefValues& sleef, float x) { \
    return sleef.value(Fn::fn, SWATH_SLEEF_ULP(bound), x); \
  }
#define SWATH_SLEEF_FUNCTION(fn, bound, form, reference) SWATH_SLEEF_BOUND(fn, bound, form)
#include "lists/math_functions.def"
#undef SWATH_SLEEF_FUNCTION
#undef SWATH_SLEEF_BOUND

// ---- Arithmetic and rounding ----------------------------------------------------------------

float neg(float x) { return with_sign_inverted(x); }
float abs(float x) { return with_sign_cleared(x); }
float square(float x) { return x * x; }
float sqrt(float x) { return std::sqrt(x); }
float reciprocal(float x) { return 1.0f / x; }
float rsqrt(float x) {
  const float s = std::sqrt(x);
  return 1.0f / s;
}
float affine(const AffineF32Job& job, float x) {
  const float product = job.alpha * x;
  return job.beta + product;
}
float floor(float x) { return std::floor(x); }
float ceil(float x) { return std::ceil(x); }
float trunc(float x) { return std::trunc(x); }
float round(float x) { return std::nearbyint(x); }  // the default mode: to nearest, ties to even
float sign(float x) {
  if (x == 0.0f || std::isnan(x)) return 0.0f;
  return std::signbit(x) ? -1.0f : 1.0f;
}
// With threshold 0.5 and bias 0.25, -1 becomes -0.75 and 0.5 itself becomes 0, the comparisons
// being strict. A NaN x fails both and gives 0.
float shrink(const ShrinkJob& job, float x) {
  if (x < with_sign_inverted(job.threshold)) return x + job.bias;
  if (x > job.threshold) return x - job.bias;
  return 0.0f;
}
// A NaN bound is no bound: a NaN minValue skips the lower step, a NaN maxValue fails the last
// comparison. The upper bound is applied last, so minValue 5 with maxValue 2 gives 2.
float clip(const ClipJob& job, float x) {
  float y = x;
  if (!std::isnan(job.minValue)) y = x > job.minValue ? x : job.minValue;
  if (std::isnan(y)) return job.maxValue;
  return job.maxValue < y ? job.maxValue : y;
}

// ---- Exponentials and logarithms ------------------------------------------------------------

float log1p(float x, SleefValues& sleef) {
  // Takes in -1 itself, so the log below never gets a zero or negative sum. A NaN x fails this
  // test and the next and reaches the log.
  if (x <= -1.0f) return float_of(0xFFC00000u);
  // Near zero 1 + x drops the low bits of x: for x = 1e-8 the sum is exactly 1 and its log 0. The
  // series keeps them, and its last multiplication by x keeps the sign of a zero.
  if (with_sign_cleared(x) < float_of(0x38D1B717u)) {  // 1e-4
    float t = x * float_of(0xBE2AAAABu) + float_of(0x3E4CCCCDu);
    t = x * t + float_of(0xBE800000u);
    t = x * t + float_of(0x3EAAAAABu);
    t = x * t + float_of(0xBF000000u);
    t = x * t + 1.0f;
    return x * t;
  }
  const float s = 1.0f + x;
  return log_u35(sleef, s);
}

float expm1(float x, SleefValues& sleef) {
  // Near zero the subtraction of 1 cancels nearly all of exp(x): for x = 1e-9 a correctly rounded
  // exp is exactly 1.
  if (with_sign_cleared(x) < float_of(0x3727C5ACu)) {  // 1e-5
    float t = x * float_of(0x3AB60B61u) + float_of(0x3C088888u);
    t = x * t + float_of(0x3D2AAAABu);
    t = x * t + float_of(0x3E2AAAABu);
    t = x * t + 0.5f;
    t = x * t + 1.0f;
    return x * t;
  }
  const float e = exp_u10(sleef, x);
  return e + -1.0f;
}

// ---- Activations ----------------------------------------------------------------------------

// Abramowitz and Stegun 7.1.26, coefficients rounded to binary32; the magnitude from z, the
// sign from signSource (+0 for a zero or NaN source).
float erf_approx(float z, float signSource, SleefValues& sleef) {
  const float a = with_sign_cleared(z);
  const float d = a * float_of(0x3EA7BA05u) + 1.0f;
  const float t = 1.0f / d;
  const float t2 = t * t;
  const float t3 = t * t2;
  // Built from t3, since t2 * t2 can round differently.
  const float t4 = t3 * t;
  const float t5 = t * t4;
  float p = float_of(0x3E827906u) * t;
  p = p + float_of(0xBE91A98Eu) * t2;
  p = p + float_of(0x3FB5F0E3u) * t3;
  p = p + float_of(0xBFBA00E3u) * t4;
  p = p + float_of(0x3F87DC22u) * t5;
  const float e = exp_u10(sleef, a * with_sign_set(a));
  // For a zero source s is 0, which cancels whatever difference the rounded coefficients leave. A
  // NaN source also gives 0, but difference is then NaN in both callers, so the result is NaN.
  const float s = signSource > 0.0f ? 1.0f : signSource < 0.0f ? -1.0f : 0.0f;
  const float ep = e * p;
  const float difference = 1.0f - ep;
  return s * difference;
}

float erf(float x, SleefValues& sleef) { return erf_approx(x, x, sleef); }

float gelu(float x, SleefValues& sleef) {
  const float z = x / float_of(0x3FB504F3u);  // sqrt 2
  const float r = erf_approx(z, x, sleef);
  const float onePlus = 1.0f + r;
  const float product = x * onePlus;
  return 0.5f * product;
}

// Computes log(1 + exp(x)) as max(x, 0) + log(1 + exp(-|x|)). The exponent is never positive, so
// exp cannot overflow: x = 100 gives 100, where exp(100) exceeds the largest float. A NaN x
// survives through l, although select_max turns it into 0.
float softplus(float x, SleefValues& sleef) {
  const float e = exp_u10(sleef, with_sign_set(x));
  const float l = log_u35(sleef, 1.0f + e);
  return select_max(x, 0.0f) + l;
}

// For x = 1.5, g is about 0.75 and the result about 1.125. A NaN x makes clamp_unit give 1, and
// the product with x is NaN again.
float hard_swish(float x) {
  const float g = x * float_of(0x3E2AAAABu) + 0.5f;
  return x * clamp_unit(g);
}

float hard_sigmoid(const AffineF32Job& job, float x) {
  return clamp_unit(job.alpha * x + job.beta);
}

// At alpha 1 and x = 100, exp overflows to infinity and select_min brings n back to 0, so the
// result is 100. A NaN x falls to 0 in both selections.
float celu(const AlphaF32Job& job, float x, SleefValues& sleef) {
  const float q = x / job.alpha;
  const float e = exp_u10(sleef, q);
  const float n = select_min(job.alpha * (e + -1.0f), 0.0f);
  return select_max(x, 0.0f) + n;
}

float thresholded_relu(const AlphaF32Job& job, float x) { return job.alpha < x ? x : 0.0f; }

float selu(const SeluJob& job, float x, SleefValues& sleef) {
  if (x <= 0.0f) {
    const float e = exp_u10(sleef, x);
    // Multiplies by alpha before subtracting it, while elu subtracts 1 first; the two orders can
    // round differently.
    const float scaled = e * job.alpha;
    return job.gamma * (scaled - job.alpha);
  }
  return x * job.gamma;
}

float softsign(float x) { return x / (with_sign_cleared(x) + 1.0f); }

float elu(const AlphaF32Job& job, float x, SleefValues& sleef) {
  if (x <= 0.0f) {
    const float e = exp_u10(sleef, x);
    return (e + -1.0f) * job.alpha;
  }
  return x;
}

// ---- Where the steps change course ----------------------------------------------------------

const float kLog1pEdges[] = {-1.0f, float_of(0x38D1B717u), float_of(0xB8D1B717u)};
// exp(-17.3287) is about 2^-25, half the spacing of the floats just below 1, so below this input e
// + -1 rounds to -1.
const float kExpm1Edges[] = {float_of(0x3727C5ACu), float_of(0xB727C5ACu), -17.3287f};
// The first input with a nonzero erf, and where it reaches 1.
const float kErfEdges[] = {float_of(0x34435D93u), float_of(0xB4435D93u), float_of(0x407AD971u),
                           float_of(0xC07AD971u)};
const float kGeluEdges[] = {-5.543f, 5.3474f, float_of(0x34435D93u)};
// exp(-16.6355) is about 2^-24, half the spacing of the floats just above 1, so below this input 1
// + e rounds to 1 and its log is 0.
const float kSoftplusEdges[] = {-16.6355f, 16.0f, -88.0f, 88.0f};
const float kHardSwishEdges[] = {3.0f, -3.0f};

// Unqualified names such as &abs and &floor find the functions above, which hide the C library's.
// Each has a single signature, and that signature selects its Form.
const KernelReference kReferences[] = {
    {"NegKernel", steps_of<&neg>},
    {"AbsKernel", steps_of<&abs>},
    {"SquareKernel", steps_of<&square>},
    {"SqrtKernel", steps_of<&sqrt>},
    {"ReciprocalKernel", steps_of<&reciprocal>},
    {"RsqrtKernel", steps_of<&rsqrt>},
    {"AffineKernel", steps_of<&affine>},
    {"FloorKernel", steps_of<&floor>},
    {"CeilKernel", steps_of<&ceil>},
    {"TruncKernel", steps_of<&trunc>},
    {"RoundKernel", steps_of<&round>},
    {"SignKernel", steps_of<&sign>},
    {"ShrinkKernel", steps_of<&shrink>},
    {"ClipKernel", steps_of<&clip>},

    {"Log1pKernel", steps_of<&log1p>, kLog1pEdges},
    {"Expm1Kernel", steps_of<&expm1>, kExpm1Edges},

    {"SoftplusKernel", steps_of<&softplus>, kSoftplusEdges},
    {"HardSwishKernel", steps_of<&hard_swish>, kHardSwishEdges},
    {"HardSigmoidKernel", steps_of<&hard_sigmoid>},
    {"GeluKernel", steps_of<&gelu>, kGeluEdges},
    {"ErfKernel", steps_of<&erf>, kErfEdges},
    {"CeluKernel", steps_of<&celu>},
    {"ThresholdedReluKernel", steps_of<&thresholded_relu>},
    {"SeluKernel", steps_of<&selu>},
    {"SoftsignKernel", steps_of<&softsign>},
    {"EluKernel", steps_of<&elu>},
};

}  // namespace

std::span<const KernelReference> float_kernel_references() { return kReferences; }

}  // namespace swath::accuracy

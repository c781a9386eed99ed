/*
 * Builds the lists of binary32 bit patterns a kernel is run on. default_sample() appends three
 * groups in a fixed order: special values, dense windows around places where the kernel changes
 * behaviour, then pseudo-random patterns. The windows come from scan(), which runs the reference
 * steps on a coarse grid over all bit patterns and notes where neighbouring points differ. The
 * counts kept in Sample describe those groups in that order, so a reordering here must change the
 * counting too. The two fill() methods then hand out slices of an input set by position.
 */
#include "verify/inputs.h"

#include <algorithm>
#include <cstring>

#include "accuracy/split_mix64.h"
#include "job_record.h"
#include "verify/judge.h"

namespace swath::verify {

namespace {

// The binary32 sign bit; the magnitudes below are kept without it, and both signs are added at the
// end.
constexpr uint32_t kSign = 0x80000000u;

uint32_t bits_of(float x) {
  uint32_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

// The same id gives the same seed, so a kernel's random inputs repeat from run to run. The cast to
// unsigned char keeps characters above 0x7f from being sign-extended into the upper bits of h.
uint64_t seed_of(std::string_view id) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (char c : id) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

// Both signs of each magnitude, and its neighbours on the lattice.
void add_with_neighbours(std::vector<uint32_t>& out, uint32_t magnitude, uint32_t reach) {
  for (uint32_t sign : {0u, kSign}) {
    for (uint32_t d = 0; d <= reach; ++d) {
      // The two tests keep a magnitude from wrapping below zero or running into the sign bit, and
      // d > 0 keeps the centre from being added twice. Magnitude 0 with reach 2 gives 0, 1 and 2
      // under each sign, six patterns.
      if (magnitude >= d) out.push_back(sign | (magnitude - d));
      if (d > 0 && magnitude + d <= 0x7fffffffu) out.push_back(sign | (magnitude + d));
    }
  }
}

std::vector<uint32_t> special_bits(const KernelInfo& kernel, const void* record) {
  std::vector<uint32_t> out;
  add_with_neighbours(out, 0, 2);            // zeros, the smallest subnormals
  add_with_neighbours(out, 0x00400000u, 1);  // a subnormal in between
  add_with_neighbours(out, 0x007fffffu, 1);  // largest subnormal, smallest normals
  for (uint32_t e = 1; e < 255; ++e) add_with_neighbours(out, e << 23, 1);  // powers of two
  for (int k = 0; k <= 64; ++k) {  // integers and halves near zero
    add_with_neighbours(out, bits_of(static_cast<float>(k)), 1);
    add_with_neighbours(out, bits_of(static_cast<float>(k) + 0.5f), 1);
  }
  add_with_neighbours(out, 0x4b000000u, 2);  // 2^23 and 2^24, where every float is integral
  add_with_neighbours(out, 0x4b800000u, 2);
  // A reach of 2 steps past the largest finite float to infinity and on to the first NaN pattern.
  // Duplicates with the list below are kept.
  add_with_neighbours(out, 0x7f7fffffu, 2);  // the largest finite floats
  for (uint32_t sign : {0u, kSign}) {        // infinities, quiet and signalling NaNs
    for (uint32_t nan : {0x7f800000u, 0x7fc00000u, 0x7fc00001u, 0x7fffffffu, 0x7f800001u,
                         0x7fa00000u, 0x7fbfffffu, 0x7fd23456u})
      out.push_back(sign | nan);
  }
  for (const ParamInfo& p : kernel.params) {  // the parameters, where steps often turn
    if (p.type != ParamType::f32) continue;
    float value;
    std::memcpy(&value, static_cast<const std::byte*>(record) + p.offset, sizeof value);
    // The sign is dropped because add_with_neighbours() puts both signs back; a parameter of -2 is
    // tried around 2 and -2.
    add_with_neighbours(out, bits_of(value) & ~kSign, 8);
  }
  return out;
}

// The kind of result at one scan point: a change of kind between neighbouring points marks a
// threshold.
int result_kind(ElemType type, uint64_t y, uint64_t previous, uint32_t x) {
  if (element_is_nan(type, y)) return 1;
  if (type == ElemType::f32 || type == ElemType::f16) {
    const int signBit = type == ElemType::f32 ? 31 : 15;
    const int mantissa = type == ElemType::f32 ? 23 : 10;
    const uint64_t magnitude = y & ((uint64_t{1} << signBit) - 1);
    // All exponent bits set and no mantissa: for f32 (2^8 - 1) << 23 = 0x7f800000, for f16 (2^5 -
    // 1) << 10 = 0x7c00.
    const uint64_t infinity = ((uint64_t{1} << (signBit - mantissa)) - 1) << mantissa;
    const int sign = static_cast<int>((y >> signBit) & 1);
    if (magnitude == infinity) return 2 + sign;
    if (magnitude == 0) return 4 + sign;
    if (magnitude < (uint64_t{1} << mantissa)) return 6;
    // Only f32 output has the width of the input, so only there can the result be the input's own
    // bits.
    if (type == ElemType::f32 && y == x) return 7;
  }
  return y == previous ? 8 : 0;
}

// Scan intervals [k << kScanShift, (k + 1) << kScanShift) where the steps change course.
constexpr int kScanShift = 12;
// 2^20 points, 4096 bit patterns apart; the upper half of them are the negative floats.
constexpr uint64_t kScanPoints = uint64_t{1} << (32 - kScanShift);

struct Thresholds {
  std::vector<uint32_t> sleefTurns, kindChanges;  // scan points just after a change
};

// Runs on a copy of the record, so the addresses set for the scan's own arrays leave the caller's
// record as it was.
Thresholds scan(const KernelInfo& kernel, const KernelSteps& steps, const void* record) {
  const ElemType outType = kernel.output;
  std::vector<uint32_t> in(kScanPoints);
  for (uint64_t k = 0; k < kScanPoints; ++k) in[k] = static_cast<uint32_t>(k << kScanShift);
  std::vector<std::byte> out(kScanPoints * elem_type_size(outType));
  tools::JobRecord job(kernel);
  std::memcpy(job.data(), record, kernel.jobSize);
  job.set_address(kernel.arrays[0], in.data());
  job.set_address(kernel.arrays[1], out.data());
  steps.evaluate(job.data(), static_cast<int64_t>(kScanPoints));

  Thresholds t;
  uint64_t previousY = element_bits(outType, out.data(), 0);
  // The complement of previousY can't equal it, so the first point is never taken for a repeat of
  // a predecessor.
  int previousKind = result_kind(outType, previousY, ~previousY, in[0]);
  float x0;
  std::memcpy(&x0, &in[0], sizeof x0);
  uint64_t previousBranches = steps.branches(record, x0);
  for (uint64_t k = 1; k < kScanPoints; ++k) {
    const uint64_t y = element_bits(outType, out.data(), k);
    const int kind = result_kind(outType, y, previousY, in[k]);
    float x;
    std::memcpy(&x, &in[k], sizeof x);
    const uint64_t branches = steps.branches(record, x);
    // A point where both change is listed once, as a SLEEF turn, the list default_sample() serves
    // first.
    if (branches != previousBranches) {
      t.sleefTurns.push_back(in[k]);
    } else if (kind != previousKind) {
      t.kindChanges.push_back(in[k]);
    }
    previousY = y;
    previousKind = kind;
    previousBranches = branches;
  }
  return t;
}

// At most `count` of the points, evenly spread.
std::vector<uint32_t> spread(const std::vector<uint32_t>& points, std::size_t count) {
  if (points.size() <= count) return points;
  std::vector<uint32_t> out;
  // Ten points cut to four keep indices 0, 2, 5 and 7. The first point is kept whenever count is
  // above zero.
  for (std::size_t i = 0; i < count; ++i) out.push_back(points[i * points.size() / count]);
  return out;
}

}  // namespace

// Position and bit pattern are the same number here; first + n must stay within 2^32, or the cast
// wraps round to 0.
void AllInputs::fill(uint64_t first, std::size_t n, uint32_t* out) const {
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<uint32_t>(first + i);
}

// Copies without a range check: first + n must not exceed size().
void SampledInputs::fill(uint64_t first, std::size_t n, uint32_t* out) const {
  std::copy_n(bits_.begin() + static_cast<std::ptrdiff_t>(first), n, out);
}

Sample default_sample(const KernelInfo& kernel, const KernelSteps& steps, const void* record,
                      const SampleOptions& options) {
  std::vector<uint32_t> bits = special_bits(kernel, record);
  Sample sample;
  sample.specials = bits.size();

  const Thresholds found = scan(kernel, steps, record);
  std::vector<uint32_t> points = spread(found.sleefTurns, options.maxThresholds);
  // SLEEF turns take their share first and kind changes get what is left. spread() returned at
  // most maxThresholds points, so the subtraction can't wrap.
  const std::vector<uint32_t> more =
      spread(found.kindChanges, options.maxThresholds - points.size());
  points.insert(points.end(), more.begin(), more.end());
  for (uint32_t end : points) {
    // The scan interval that ends at `end`, and `window` patterns beyond each side of it.
    const uint64_t lo = std::max<int64_t>(0, int64_t{end} - (1 << kScanShift) - options.window);
    const uint64_t hi = std::min<uint64_t>(0xffffffffu, uint64_t{end} + options.window);
    // With the default window, an end of 0x3f800000 gives 0x3f7fec00 to 0x3f800400, 4096 + 2 *
    // 1024 + 1 = 6145 patterns. The 64-bit counter lets the loop end when hi is 0xffffffff, and
    // overlapping windows repeat their patterns.
    for (uint64_t u = lo; u <= hi; ++u) bits.push_back(static_cast<uint32_t>(u));
  }
  sample.thresholds = points.size();
  // Taken before the random patterns are appended, while bits holds just the specials and the
  // windows.
  sample.thresholdInputs = bits.size() - sample.specials;

  accuracy::SplitMix64 rng(seed_of(kernel.id));
  for (std::size_t i = 0; i < options.random; ++i)
    bits.push_back(static_cast<uint32_t>(rng.next()));
  sample.random = options.random;
  sample.inputs = SampledInputs(std::move(bits));
  return sample;
}

}  // namespace swath::verify

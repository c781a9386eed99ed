#include "demo_data.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <type_traits>

#include "accuracy/split_mix64.h"
#include "element_types.h"

namespace swath::tools {

namespace {

// Fully defined, so the data never depends on the standard library.
using Random = accuracy::SplitMix64;

constexpr std::array<uint32_t, 30> kFloatEdgeCases{
    0x00000000, 0x80000000,              // +0, -0
    0x7f800000, 0xff800000,              // +inf, -inf
    0x7fc00000, 0xffc00000, 0x7fc12345,  // quiet NaNs, one with a payload
    0x7f800001, 0x7fa5a5a5, 0xff812345,  // signalling NaNs with payloads
    0x00000001, 0x80000001, 0x007fffff,  // subnormals
    0x00800000, 0x80800000,              // smallest normals
    0x3f000000, 0xbf000000, 0x3fc00000,  // 0.5, -0.5, 1.5
    0x40200000, 0xc0200000, 0x3effffff,  // 2.5, -2.5, largest below 0.5
    0x4affffff, 0x4b000000, 0x4b7fffff,  // 2^23 - 0.5, 2^23, 2^24 - 1
    0x7f7fffff, 0xff7fffff, 0x7149f2ca,  // +-FLT_MAX, 1e30
    0x3f800000, 0xbf800000, 0x40490fdb,  // 1, -1, pi
};

constexpr std::array<uint64_t, 22> kDoubleEdgeCases{
    0x0000000000000000, 0x8000000000000000,  // +0, -0
    0x7ff0000000000000, 0xfff0000000000000,  // +inf, -inf
    0x7ff8000000000000, 0x7ff8000000012345,  // quiet NaNs, one with a payload
    0x7ff0000000000001, 0xfff4000000abcdef,  // signalling NaNs with payloads
    0x0000000000000001, 0x800fffffffffffff,  // subnormals
    0x36a0000000000000,                      // 2^-149, the smallest float subnormal
    0x3690000000000000,                      // 2^-150, a tie that rounds to zero
    0x3ff0000010000000,                      // 1 + 2^-24, a tie that rounds to even
    0x3ff0000030000000,                      // 1 + 3 * 2^-24, a tie that rounds up
    0x47efffffe0000000,                      // FLT_MAX + half an ulp: rounds to inf
    0x47efffffdfffffff,                      // just below it: rounds to FLT_MAX
    0x7fefffffffffffff, 0xffefffffffffffff,  // +-DBL_MAX
    0x3fe0000000000000, 0x4004000000000000,  // 0.5, 2.5
    0x3ff0000000000000, 0xbff0000000000000,  // 1, -1
};

constexpr std::array<uint16_t, 16> kHalfEdgeCases{
    0x0000, 0x8000, 0x7c00, 0xfc00,  // +0, -0, +inf, -inf
    0x7e00, 0xfe01, 0x7d01, 0x7c01,  // quiet and signalling NaNs with payloads
    0x0001, 0x83ff, 0x0400, 0x7bff,  // subnormals, smallest normal, largest finite
    0x3800, 0x4100, 0x3c00, 0xbc00,  // 0.5, 2.5, 1, -1
};

// A float of moderate size: 1 in 4 a multiple of 0.5 in [-16, 16] (ties for rounding), else
// sign * [1, 2) * 2^[-12, 12].
template <typename F>
F moderate(Random& random) {
  if (random.below(4) == 0) return static_cast<F>(static_cast<int>(random.below(65)) - 32) / 2;
  const F mantissa = 1 + static_cast<F>(random.next() >> 11) * static_cast<F>(0x1p-53);
  const F value =
      mantissa * static_cast<F>(std::ldexp(1.0, static_cast<int>(random.below(25)) - 12));
  return random.next() & 1 ? -value : value;
}

// Floats as bit patterns: 1 in 8 an edge case, 1 in 8 any bits at all, the rest moderate.
template <typename F, typename Bits, std::size_t N>
void fill_float(std::span<Bits> out, Random& random, const std::array<Bits, N>& edgeCases) {
  for (Bits& x : out) {
    const uint64_t pick = random.below(8);
    if (pick == 0) {
      x = edgeCases[random.below(N)];
    } else if (pick == 1) {
      x = static_cast<Bits>(random.next());
    } else {
      x = std::bit_cast<Bits>(moderate<F>(random));
    }
  }
}

// Integers: 1 in 8 an extreme (MIN, MIN + 1, MAX, MAX - 1, 0, 1, -1), 1 in 4 small, the rest
// any bits at all.
template <typename T>
void fill_int(std::span<T> out, Random& random) {
  using L = std::numeric_limits<T>;
  const std::array<T, 7> extremes{L::min(),
                                  static_cast<T>(L::min() + 1),
                                  L::max(),
                                  static_cast<T>(L::max() - 1),
                                  T{0},
                                  T{1},
                                  static_cast<T>(-1)};
  for (T& x : out) {
    const uint64_t pick = random.below(8);
    if (pick == 0) {
      x = extremes[random.below(extremes.size())];
    } else if (pick <= 2) {
      x = static_cast<T>(static_cast<int>(random.below(256)) - (L::is_signed ? 128 : 0));
    } else {
      x = static_cast<T>(random.next());
    }
  }
}

template <typename T>
std::span<T> as(std::vector<std::byte>& bytes) {
  return {reinterpret_cast<T*>(bytes.data()), bytes.size() / sizeof(T)};
}

// Elements of type T: by kind, with each float type's own edge cases.
template <ElemType T>
void fill(std::vector<std::byte>& bytes, Random& random) {
  using V = element_value_t<T>;
  if constexpr (T == ElemType::f16) {
    for (uint16_t& x : as<uint16_t>(bytes)) {
      // Any bit pattern is a half; 1 in 8 is one of the awkward ones.
      x = random.below(8) == 0 ? kHalfEdgeCases[random.below(kHalfEdgeCases.size())]
                               : static_cast<uint16_t>(random.next());
    }
  } else if constexpr (std::is_same_v<V, float>) {
    fill_float<float>(as<uint32_t>(bytes), random, kFloatEdgeCases);
  } else if constexpr (std::is_same_v<V, double>) {
    fill_float<double>(as<uint64_t>(bytes), random, kDoubleEdgeCases);
  } else if constexpr (element_format(T).kind == ElemKind::boolean) {
    for (V& x : as<V>(bytes)) x = random.next() & 1;
  } else {
    static_assert(std::is_integral_v<V>, "an element type the demo cannot fill");
    fill_int(as<V>(bytes), random);
  }
}

}  // namespace

std::vector<std::byte> make_demo_data(ElemType type, std::size_t count, uint64_t seed) {
  std::vector<std::byte> bytes(count * elem_type_size(type));
  Random random(seed);
  visit_element_type(type, [&]<ElemType T>() { fill<T>(bytes, random); });
  return bytes;
}

}  // namespace swath::tools

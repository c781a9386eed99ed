// Helpers shared by the test suites: where the built libraries are, float bit helpers, inputs
// rich in special values, generic job records for any kernel of the table, and a fork helper for
// tests that need an unbound library image.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "accuracy/float_bits.h"
#include "accuracy/split_mix64.h"
#include "swath/engine.h"

namespace swath::test {

// The tests judge with the accuracy layer's references and bit helpers throughout.
using namespace swath::accuracy;

// ---- Built libraries ----------------------------------------------------------------------

// The directory the build puts libswath.so, libswath-scalar.so and libswath-avx2.so in.
std::string library_dir();
// library_dir() + "/" + file.
std::string library_path(const std::string& file = "libswath.so");

// One built variant of the library with an engine bound to it. The scalar variant runs
// everywhere; on x86-64 the AVX2 variant needs AVX2 and FMA, and libswath.so takes the widest
// path the CPU has (AVX-512 where present); on AArch64 libswath.so takes the NEON path.
struct Variant {
  std::string file;   // "libswath-avx2.so"
  std::string label;  // "avx2"
  bool available = false;
  std::string whyNot;  // when not available: what the CPU lacks
  Library* library = nullptr;
  Engine* engine = nullptr;
};
// x86-64: scalar, avx2, default (libswath.so); AArch64: scalar, neon (libswath.so). Loaded on
// first use and kept for the whole process. The first is always the scalar variant, the last
// always libswath.so.
const std::vector<Variant>& library_variants();
#if defined(__aarch64__)
inline constexpr int kVariantCount = 2;
#else
inline constexpr int kVariantCount = 3;
#endif
inline constexpr int kWidestVariant = kVariantCount - 1;
// Every index of library_variants(), as a suite's parameters.
inline auto variant_indices() { return ::testing::Range(0, kVariantCount); }
// The test-name suffix of a variant index ("scalar", "avx2", "widest"; AArch64: "scalar",
// "widest"), for suites parameterized over library_variants(); it loads nothing, so test
// discovery stays cheap.
std::string variant_test_name(const ::testing::TestParamInfo<int>& info);
// The fixture of a suite run once per library variant, its parameter an index into
// library_variants() (usually variant_indices()); a variant the CPU cannot run is skipped.
class VariantSuite : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!variant().available) GTEST_SKIP() << variant().label << ": " << variant().whyNot;
  }
  const Variant& variant() { return library_variants().at(static_cast<std::size_t>(GetParam())); }
  Engine* engine() { return variant().engine; }
  Library* library() { return variant().library; }
};

#if defined(__x86_64__)
bool cpu_has_avx2();
bool cpu_has_avx512();
#endif

// ---- Inputs -------------------------------------------------------------------------------

// Every special class once: ±0, the smallest and largest subnormals, the smallest normals,
// ±1, halves and ties (0.5, 1.5, 2.5, ...), the neighbours of ±2^23 and ±2^24, the largest
// finite values, ±inf, quiet and signalling NaNs of both signs with and without payloads.
const std::vector<uint32_t>& special_float_bits();

// A small deterministic generator, so failures reproduce from the seed alone.
using Rng = SplitMix64;

// `count` float bit patterns: random finite floats of every magnitude, moderate values near
// the integers, and every special value of special_float_bits() placed at random positions
// (so that each lands in various vector lanes), each at least once when count allows.
std::vector<uint32_t> mixed_float_bits(std::size_t count, uint64_t seed);
std::vector<float> mixed_floats(std::size_t count, uint64_t seed);

// ---- Generic job records --------------------------------------------------------------------

// The arrays and the record of one job of any kernel, filled from the kernel table: plain
// arrays get element addresses, checked arrays a whole-array window and a safety handle that
// passes every quick test. Inputs are filled from `seed` (floats from mixed_float_bits, other
// types from random bytes); outputs start as a fixed byte pattern, so two jobs built with the
// same arguments start from identical memory.
struct GenericJob {
  const KernelInfo* kernel = nullptr;
  int64_t length = 0;
  std::vector<std::vector<std::byte>> arrays;  // one per ArrayInfo, in table order
  std::vector<std::byte> record;               // kernel->jobSize bytes
  uint32_t versionWord = 0;                    // what every safety handle points to

  GenericJob(const KernelInfo& kernel, int64_t length, uint64_t seed, int paramSet = 0);
  GenericJob(const GenericJob&) = delete;
  GenericJob& operator=(const GenericJob&) = delete;

  void* job() { return record.data(); }
  // Element type of array `a` (the kernel's input type for arrays it reads).
  ElemType elem_type(std::size_t a) const;
  bool is_input(std::size_t a) const;
  // The bytes the kernel wrote: every output array, concatenated.
  std::vector<std::byte> outputs() const;
};

// Scalar parameter values of set `paramSet` (sets cycle): set 0 the kernel table's usual values,
// then ordinary values, NaNs in each place, swapped bounds, signed zeros, a subnormal, NaNs
// with payloads (signalling and quiet) in one place and in both. How
// many sets there are.
int param_set_count();

// Compares the outputs of two runs of the same kernel. Float outputs compare NaN as NaN unless
// the kernel fixes its NaN bits (NegKernel, AbsKernel, SignKernel, ShrinkKernel, ClipKernel),
// and binary32 results may differ by up to maxUlp units in the last place (same sign,
// neighbours on the float lattice); other types compare bytes. Returns an empty string on a
// match, otherwise a description of the first few differences with the input bits.
// With nanBits, NaNs compare bit for bit whatever the kernel.
std::string compare_outputs(const GenericJob& expected, const GenericJob& actual, int maxUlp = 0,
                            bool nanBits = false);
// True for kernels whose float NaN results are fixed bit for bit.
bool nan_bits_fixed(const KernelInfo& kernel);

// ---- Processes ----------------------------------------------------------------------------

// The signal __builtin_trap raises: ud2's SIGILL on x86-64, brk's SIGTRAP on AArch64.
#if defined(__aarch64__)
inline constexpr int kTrapSignal = SIGTRAP;
#else
inline constexpr int kTrapSignal = SIGILL;
#endif

// Runs `body` in a forked child and returns its exit code: 0 when the body returned without a
// GoogleTest failure, 1 after a failure, 128 + n when signal n ended it, -1 when it could not be
// forked or waited for, or when it did not end within `limit` (it is then killed, and the test
// fails). The child's failures are printed by the child; the caller asserts on the code.
// The threads an engine made in a forked child may have: `wanted`, but 1 under ThreadSanitizer,
// which starts no thread in a child forked from a process that has several.
constexpr int forked_child_threads(int wanted) {
#if defined(__SANITIZE_THREAD__)
  return (void)wanted, 1;
#else
  return wanted;
#endif
}

int run_in_child(const std::function<void()>& body,
                 std::chrono::seconds limit = std::chrono::seconds(300));

}  // namespace swath::test

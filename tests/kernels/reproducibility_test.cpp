// The same bits whatever the ranges and wherever the arrays sit: on each library, every built
// kernel gives identical output, NaNs included, for one input array under several range sizes,
// thread counts and a random schedule, and with its output placed anywhere from 256 bytes before
// to 256 bytes after its input; and the AVX2 and AVX-512 libraries agree bit for bit, a NaN's
// sign and payload counting only where the kernel fixes them (SLEEF's forms of the two widths
// return different NaNs).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

constexpr int64_t kLength = 5003;

// Ranges of random lengths (1 to 300) dealt to `workers` workers at random.
std::vector<std::vector<ElementRange>> random_schedule(int64_t n, int workers, uint64_t seed) {
  test::Rng rng(seed);
  std::vector<std::vector<ElementRange>> schedule(static_cast<std::size_t>(workers));
  for (int64_t at = 0; at < n;) {
    const int64_t len = std::min<int64_t>(n - at, 1 + static_cast<int64_t>(rng.below(300)));
    schedule[rng.below(static_cast<uint64_t>(workers))].push_back(
        {static_cast<int32_t>(at), static_cast<int32_t>(at + len)});
    at += len;
  }
  return schedule;
}

// The first element where two output images differ, in hex with its index; empty when every
// byte is the same. The element size is the kernel's first output's.
std::string first_difference(const std::vector<std::byte>& expected,
                             const std::vector<std::byte>& got, ElemType type) {
  if (expected == got) return {};
  if (expected.size() != got.size()) return "the outputs differ in size";
  const std::size_t size = elem_type_size(type);
  std::size_t at = 0;
  while (expected[at] == got[at]) ++at;
  at -= at % size;
  uint64_t want = 0, have = 0;
  std::memcpy(&want, &expected[at], size);
  std::memcpy(&have, &got[at], size);
  std::ostringstream text;
  text << "element " << at / size << ": 0x" << std::hex << have << ", expected 0x" << want;
  return text.str();
}

class Reproducible : public test::VariantSuite {};

INSTANTIATE_TEST_SUITE_P(VectorVariants, Reproducible, ::testing::Range(1, test::kVariantCount),
                         test::variant_test_name);

TEST_P(Reproducible, RangeSizesThreadCountsAndSchedulesGiveTheSameBits) {
  const test::Variant& v = variant();
  std::vector<RunOptions> runs;
  for (int32_t size : {1, 7, 63, 64, 65, 1000, static_cast<int32_t>(kLength)}) {
    for (int threads : {1, 2, 4}) runs.push_back({.threads = threads, .rangeSize = size});
  }
  runs.push_back({.schedule = random_schedule(kLength, 3, 99)});
  for (const KernelInfo& k : kernel_table()) {
    if (!v.library->built(k)) continue;
    SCOPED_TRACE(std::string(k.name));
    test::GenericJob first(k, kLength, 31);
    ASSERT_TRUE(v.engine->run(k, first.job(), kLength, {.threads = 1}).ok());
    const std::vector<std::byte> expected = first.outputs();
    for (const RunOptions& options : runs) {
      test::GenericJob again(k, kLength, 31);
      ASSERT_TRUE(v.engine->run(k, again.job(), kLength, options).ok());
      // Every bit, a NaN's sign and payload included.
      const std::string differences = first_difference(expected, again.outputs(), k.output);
      ASSERT_TRUE(differences.empty())
          << "range size " << options.rangeSize << ", " << options.threads << " threads"
          << (options.schedule.empty() ? "" : ", random schedule") << ": " << differences;
    }
  }
}

// One plain array read and one plain array written, of the same element size: the arrays may
// overlap at any offset.
bool overlap_allowed(const KernelInfo& k) {
  return k.arrays.size() == 2 && !k.arrays[0].checked && !k.arrays[1].checked &&
         k.arrays[0].role == ArrayRole::in && k.arrays[1].role == ArrayRole::out &&
         elem_type_size(k.arrays[0].type) == elem_type_size(k.arrays[1].type);
}

// Runs kernel k over `input` on separate arrays (usual parameters) and returns the output bytes.
std::vector<std::byte> run_separate(const test::Variant& v, const KernelInfo& k,
                                    const std::byte* input, int64_t n) {
  test::GenericJob job(k, n, 5);
  const std::size_t size = elem_type_size(k.arrays[0].type);
  std::memcpy(job.arrays[0].data(), input, static_cast<std::size_t>(n) * size);
  const JobResult r = v.engine->run(k, job.job(), n, {.threads = 1});
  EXPECT_TRUE(r.ok()) << r.describe();
  return job.outputs();
}

// The output placed `shift` elements after the input (before it when negative), in one buffer,
// gives the bits of ascending one-at-a-time evaluation: with the output ahead by s elements,
// element i reads what element i - s wrote. The expected bits come from the same library on
// separate arrays, s elements at a time, so a NaN's sign and payload must match too.
class Placement : public test::VariantSuite {};

INSTANTIATE_TEST_SUITE_P(EveryVariant, Placement, test::variant_indices(), test::variant_test_name);

TEST_P(Placement, EveryPlacementOfTheOutputGivesTheSameBits) {
  const test::Variant& v = variant();
  constexpr int64_t n = 700;
  constexpr int64_t kMaxGapBytes = 256;
  for (const KernelInfo& k : kernel_table()) {
    if (!v.library->built(k) || !overlap_allowed(k)) continue;
    SCOPED_TRACE(std::string(k.name));
    const auto size = static_cast<int64_t>(elem_type_size(k.arrays[0].type));
    const test::GenericJob source(k, n, 41);
    const std::byte* input = source.arrays[0].data();
    const std::vector<std::byte> separate = run_separate(v, k, input, n);
    for (int64_t shift = -kMaxGapBytes / size; shift <= kMaxGapBytes / size; ++shift) {
      std::vector<std::byte> expected;
      if (shift <= 0) {
        expected = separate;
      } else {
        for (int64_t at = 0; at < n; at += shift) {
          const int64_t count = std::min(shift, n - at);
          const std::byte* from = at == 0 ? input : expected.data() + (at - shift) * size;
          const std::vector<std::byte> part = run_separate(v, k, from, count);
          expected.insert(expected.end(), part.begin(), part.end());
        }
      }
      // A 64-byte aligned buffer with room on both sides.
      std::vector<std::byte> buffer(static_cast<std::size_t>((n + 2 * kMaxGapBytes) * size + 64));
      std::byte* base = buffer.data() + (64 - reinterpret_cast<uintptr_t>(buffer.data()) % 64) +
                        kMaxGapBytes * size;
      std::memcpy(base, input, static_cast<std::size_t>(n * size));
      test::GenericJob job(k, n, 41);
      std::byte* in = base;
      std::byte* out = base + shift * size;
      std::memcpy(job.record.data() + k.arrays[0].offset, &in, sizeof in);
      std::memcpy(job.record.data() + k.arrays[1].offset, &out, sizeof out);
      const JobResult r = v.engine->run(k, job.job(), n, {.threads = 1});
      ASSERT_TRUE(r.ok()) << r.describe();
      const std::string differences =
          first_difference(expected, std::vector<std::byte>(out, out + n * size), k.output);
      EXPECT_TRUE(differences.empty())
          << "output " << shift * size << " bytes after the input: " << differences;
    }
  }
}

#if defined(__x86_64__)
TEST(Reproducible, Avx2AndAvx512LibrariesGiveTheSameBits) {
  const test::Variant& avx2 = test::library_variants()[1];
  const test::Variant& widest = test::library_variants()[2];
  if (!avx2.available) GTEST_SKIP() << "no AVX2 path: " << avx2.whyNot;
  if (!test::cpu_has_avx512()) GTEST_SKIP() << "the CPU has no AVX-512 path to compare";
  for (const KernelInfo& k : kernel_table()) {
    if (!widest.library->built(k)) continue;
    SCOPED_TRACE(std::string(k.name));
    for (int set = 0; set < (k.params.empty() ? 1 : test::param_set_count()); ++set) {
      test::GenericJob a(k, kLength, 77 + set, set), b(k, kLength, 77 + set, set);
      ASSERT_TRUE(avx2.engine->run(k, a.job(), kLength).ok());
      ASSERT_TRUE(widest.engine->run(k, b.job(), kLength).ok());
      const std::string differences = test::compare_outputs(a, b);
      EXPECT_TRUE(differences.empty()) << "parameter set " << set << ": " << differences;
    }
  }
}
#endif

}  // namespace
}  // namespace swath

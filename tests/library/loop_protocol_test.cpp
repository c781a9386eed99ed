// The range loop as a host sees it, on every library variant: claim and patch calls, which
// elements are touched and when, overlapping arrays, range shapes, and the frame chain around
// nested entries.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

using test::bits_of;
using test::float_of;
using test::hex32;

constexpr uint32_t kSentinel = 0x7F8ABCDEu;  // a signalling NaN no kernel writes

class LoopProtocol : public test::VariantSuite {
 protected:
  // Inputs 1, 2, 3, ... and an output full of the sentinel.
  void prepare(std::size_t n) {
    in_.resize(n);
    for (std::size_t i = 0; i < n; ++i) in_[i] = static_cast<float>(i + 1);
    out_.assign(n, float_of(kSentinel));
  }
  bool done(std::size_t i) const { return bits_of(out_[i]) == (bits_of(in_[i]) ^ 0x80000000u); }
  bool untouched(std::size_t i) const { return bits_of(out_[i]) == kSentinel; }

  JobResult run_neg(const RunOptions& options) {
    UnaryF32Job job{in_.data(), out_.data()};
    return engine()->run("NegKernel", &job, static_cast<int64_t>(in_.size()), options);
  }

  std::vector<float> in_, out_;
};

INSTANTIATE_TEST_SUITE_P(Variants, LoopProtocol, test::variant_indices(), test::variant_test_name);

struct PatchCall {
  int32_t worker, begin, count;
  bool operator==(const PatchCall&) const = default;
};

TEST_P(LoopProtocol, FirstClaimFalseMeansNoPatchAndNothingTouched) {
  prepare(64);
  std::mutex m;
  std::vector<int> claims(4, 0);
  int patches = 0;
  RunOptions options;
  options.schedule.assign(4, {});
  options.onClaim = [&](int32_t w) {
    std::lock_guard lock(m);
    ++claims.at(static_cast<std::size_t>(w));
  };
  options.onPatch = [&](int32_t, int32_t, int32_t) {
    std::lock_guard lock(m);
    ++patches;
  };
  AbortFrame* const headBefore = *frame_chain_slot();
  ASSERT_TRUE(run_neg(options).ok());
  EXPECT_EQ(*frame_chain_slot(), headBefore);
  EXPECT_EQ(claims, std::vector<int>(4, 1)) << "each entry call stops at its first false claim";
  EXPECT_EQ(patches, 0);
  for (std::size_t i = 0; i < out_.size(); ++i)
    EXPECT_TRUE(untouched(i)) << "index " << i << " holds " << hex32(bits_of(out_[i]));
}

// An empty or reversed range is still reported, with end - begin as a 32-bit count, touches
// nothing, and the loop goes on to the next range.
TEST_P(LoopProtocol, EmptyAndReversedRangesArePatchedAndSkipped) {
  const struct {
    ElementRange range;
    int32_t count;
  } cases[] = {
      {{5, 5}, 0},
      {{0, 0}, 0},
      {{10, 4}, -6},
      {{63, 0}, -63},
      {{INT32_MAX, INT32_MIN}, 1},  // wraps: reversed, yet a count of 1
      {{INT32_MIN, INT32_MIN}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "range {" << c.range.begin << ", " << c.range.end << "}");
    prepare(64);
    std::vector<PatchCall> patches;
    RunOptions options;
    options.schedule = {{c.range, {16, 24}}};
    options.onPatch = [&](int32_t w, int32_t b, int32_t n) { patches.push_back({w, b, n}); };
    ASSERT_TRUE(run_neg(options).ok());
    EXPECT_EQ(patches, (std::vector<PatchCall>{{0, c.range.begin, c.count}, {0, 16, 8}}));
    for (std::size_t i = 0; i < out_.size(); ++i) {
      if (i >= 16 && i < 24)
        EXPECT_TRUE(done(i)) << "index " << i;
      else
        EXPECT_TRUE(untouched(i)) << "index " << i << " holds " << hex32(bits_of(out_[i]));
    }
  }
}

// Each range gets one patch call of its own, made after the earlier ranges of the same call
// are finished and before any element of this range is written.
TEST_P(LoopProtocol, EachRangeIsPatchedRightBeforeItsElements) {
  prepare(100);
  const std::vector<std::vector<ElementRange>> schedule = {
      {{20, 30}, {0, 5}, {40, 41}, {5, 20}, {99, 100}},
      {{30, 40}, {41, 99}},
  };
  std::mutex m;
  std::vector<PatchCall> patches;
  std::vector<std::size_t> position(schedule.size(), 0);
  RunOptions options;
  options.schedule = schedule;
  options.onPatch = [&](int32_t w, int32_t b, int32_t n) {
    std::lock_guard lock(m);
    patches.push_back({w, b, n});
    const auto& mine = schedule.at(static_cast<std::size_t>(w));
    const std::size_t k = position[static_cast<std::size_t>(w)]++;
    ASSERT_LT(k, mine.size());
    // Only this worker's own ranges are stable while the other one runs.
    for (std::size_t r = 0; r < mine.size(); ++r) {
      for (int32_t i = mine[r].begin; i < mine[r].end; ++i) {
        const auto idx = static_cast<std::size_t>(i);
        if (r < k)
          EXPECT_TRUE(done(idx)) << "worker " << w << " patch " << k << ": index " << i
                                 << " not done";
        else
          EXPECT_TRUE(untouched(idx))
              << "worker " << w << " patch " << k << ": index " << i << " written early";
      }
    }
  };
  ASSERT_TRUE(run_neg(options).ok());
  for (std::size_t i = 0; i < out_.size(); ++i) EXPECT_TRUE(done(i)) << "index " << i;
  for (std::size_t w = 0; w < schedule.size(); ++w) {
    std::vector<PatchCall> mine, expected;
    for (const PatchCall& p : patches)
      if (p.worker == static_cast<int32_t>(w)) mine.push_back(p);
    for (const ElementRange& r : schedule[w])
      expected.push_back({static_cast<int32_t>(w), r.begin, r.end - r.begin});
    EXPECT_EQ(mine, expected) << "worker " << w;
  }
}

// Kernels with one plain input and one plain output of 32-bit elements.
bool same_size_unary(const KernelInfo& k) {
  return k.arrays.size() == 2 && !k.arrays[0].checked && !k.arrays[1].checked &&
         k.arrays[0].role == ArrayRole::in && k.arrays[1].role == ArrayRole::out &&
         elem_type_size(k.arrays[0].type) == 4 && elem_type_size(k.arrays[1].type) == 4;
}

// Points a generic job's input and output fields at the given addresses.
void set_arrays(test::GenericJob& job, const void* in, void* out) {
  std::memcpy(job.record.data() + job.kernel->arrays[0].offset, &in, sizeof in);
  std::memcpy(job.record.data() + job.kernel->arrays[1].offset, &out, sizeof out);
}

TEST_P(LoopProtocol, InPlaceEqualsSeparateArrays) {
  constexpr int64_t n = 1000;
  for (const KernelInfo& k : kernel_table()) {
    if (!library()->built(k) || !same_size_unary(k)) continue;
    SCOPED_TRACE(std::string(k.name));
    test::GenericJob separate(k, n, 11);
    ASSERT_TRUE(engine()->run(k, separate.job(), n, {.rangeSize = 97}).ok());
    test::GenericJob inPlace(k, n, 11);
    std::vector<std::byte> buffer = inPlace.arrays[0];
    set_arrays(inPlace, buffer.data(), buffer.data());
    ASSERT_TRUE(engine()->run(k, inPlace.job(), n, {.rangeSize = 97}).ok());
    const std::vector<std::byte> expected = separate.outputs();
    EXPECT_EQ(std::memcmp(buffer.data(), expected.data(), expected.size()), 0)
        << "in place differs from separate arrays";
  }
}

// An output that starts `gap` elements after (or before) the input, on one range, yields what
// ascending one-at-a-time evaluation yields. The one-at-a-time result is the library's own
// with ranges of one element, and NegKernel is checked by hand besides.
TEST_P(LoopProtocol, OverlappingOutputMatchesAscendingOneAtATime) {
  constexpr int32_t n = 150, base = 80;
  const int gaps[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, -1, -8, -17, -64};
  for (const KernelInfo& k : kernel_table()) {
    if (!library()->built(k) || !same_size_unary(k)) continue;
    for (int gap : gaps) {
      SCOPED_TRACE(testing::Message() << k.name << ", output " << gap << " elements after input");
      test::GenericJob job(k, n + 2 * base, 23);
      const std::vector<std::byte> start = job.arrays[0];
      std::vector<std::byte> blocked = start, single = start;
      set_arrays(job, blocked.data() + base * 4, blocked.data() + (base + gap) * 4);
      RunOptions one;
      one.schedule = {{{0, n}}};
      ASSERT_TRUE(engine()->run(k, job.job(), n, one).ok());

      set_arrays(job, single.data() + base * 4, single.data() + (base + gap) * 4);
      RunOptions each;
      each.schedule.resize(1);
      for (int32_t i = 0; i < n; ++i) each.schedule[0].push_back({i, i + 1});
      ASSERT_TRUE(engine()->run(k, job.job(), n, each).ok());
      // A NaN result's sign and payload are free unless the kernel fixes them: the compiler
      // may order the operands of a product of two NaNs differently in different loop bodies.
      const bool nanAsNan = !test::nan_bits_fixed(k);
      for (std::size_t b = 0; b < blocked.size(); b += 4) {
        uint32_t x, y;
        std::memcpy(&x, blocked.data() + b, 4);
        std::memcpy(&y, single.data() + b, 4);
        if (test::same_float_bits(x, y, nanAsNan)) continue;
        ASSERT_EQ(hex32(x), hex32(y)) << "buffer element " << b / 4;
      }
      if (k.name == "NegKernel" && gap == 1) {
        uint32_t first;
        std::memcpy(&first, start.data() + base * 4, 4);
        for (int32_t i = 0; i <= n; ++i) {
          uint32_t got;
          std::memcpy(&got, blocked.data() + (base + i) * 4, 4);
          ASSERT_EQ(hex32(got), hex32(i % 2 ? first ^ 0x80000000u : first)) << "element " << i;
        }
      }
    }
  }
}

// Short ranges, ranges around the vector widths and ranges starting at odd indices give the
// same bits as one long range, for every kernel: a range's last elements go through the same
// arithmetic as a whole block.
TEST_P(LoopProtocol, RangeShapesDoNotChangeResults) {
  const int32_t lengths[] = {1, 2, 3, 4, 5, 6, 7, 8, 16, 31, 32, 33, 15, 17, 63, 64, 65, 129};
  std::vector<std::vector<ElementRange>> schedule(3);
  int32_t at = 0;
  schedule[0].push_back({at, at + 1});  // the rest start at odd indices first
  at += 1;
  for (int round = 0; round < 3; ++round) {
    for (int32_t len : lengths) {
      schedule[static_cast<std::size_t>(at % 3)].push_back({at, at + len});
      at += len;
    }
  }
  const int64_t n = at;
  for (const KernelInfo& k : kernel_table()) {
    if (!library()->built(k)) continue;
    test::GenericJob whole(k, n, 5);
    RunOptions one;
    one.schedule = {{{0, static_cast<int32_t>(n)}}};
    ASSERT_TRUE(engine()->run(k, whole.job(), n, one).ok()) << k.name;
    test::GenericJob pieces(k, n, 5);
    RunOptions many;
    many.schedule = schedule;
    ASSERT_TRUE(engine()->run(k, pieces.job(), n, many).ok()) << k.name;
    EXPECT_EQ(test::compare_outputs(whole, pieces), "");
  }
}

// Entries nest on one thread: the inner entry links its own frame on top of the outer one and
// puts the outer one back when it returns; the caller's head ends as it began.
TEST_P(LoopProtocol, NestedEntriesRestoreTheChainHead) {
  prepare(32);
  std::vector<float> innerIn(8, -2.0f), innerOut(8, 0.0f);
  AbortFrame* outerHead = nullptr;
  std::vector<AbortFrame*> outerHeads, innerHeads, afterInner;
  std::thread::id outerThread, innerThread;
  int nestedRuns = 0;

  RunOptions outer;
  outer.schedule = {{{0, 8}, {8, 16}, {16, 32}}};
  outer.onClaim = [&](int32_t) {
    outerHeads.push_back(*frame_chain_slot());
    outerThread = std::this_thread::get_id();
    if (nestedRuns++ >= 2) return;
    RunOptions inner;
    inner.schedule = {{{0, 4}, {4, 8}}};
    inner.onClaim = [&](int32_t) {
      innerHeads.push_back(*frame_chain_slot());
      innerThread = std::this_thread::get_id();
    };
    UnaryF32Job innerJob{innerIn.data(), innerOut.data()};
    const JobResult r = engine()->run("AbsKernel", &innerJob, 8, inner);
    EXPECT_TRUE(r.ok()) << r.describe();
    afterInner.push_back(*frame_chain_slot());
  };
  AbortFrame* const headBefore = *frame_chain_slot();
  ASSERT_TRUE(run_neg(outer).ok());
  EXPECT_EQ(*frame_chain_slot(), headBefore) << "caller's chain head not restored";

  ASSERT_EQ(outerHeads.size(), 4u);  // three ranges and the final false claim
  outerHead = outerHeads[0];
  EXPECT_NE(outerHead, nullptr) << "the outer entry linked no frame";
  for (AbortFrame* h : outerHeads) EXPECT_EQ(h, outerHead) << "head moved inside one entry call";
  ASSERT_EQ(innerHeads.size(), 6u);
  EXPECT_EQ(innerThread, outerThread);
  for (AbortFrame* h : innerHeads) {
    EXPECT_NE(h, nullptr);
    EXPECT_NE(h, outerHead) << "the inner entry linked no frame of its own";
  }
  ASSERT_EQ(afterInner.size(), 2u);
  for (AbortFrame* h : afterInner)
    EXPECT_EQ(h, outerHead) << "inner entry did not restore the head";
  for (std::size_t i = 0; i < out_.size(); ++i) EXPECT_TRUE(done(i)) << "index " << i;
  for (float v : innerOut) EXPECT_EQ(v, 2.0f);
}

}  // namespace
}  // namespace swath

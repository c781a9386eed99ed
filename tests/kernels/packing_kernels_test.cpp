// The two packing kernels through the engine, on every library variant the CPU can run: their
// values, the unpack/pack round trip, and how an index outside a checked window ends the job:
// the exact message in the job result, what is written before it, and that nothing after it is.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "swath/engine.h"

namespace swath {
namespace {

using test::hex32;

constexpr uint32_t kUntouched = 0xDEADBEEFu;

const std::string kSentence =
    "A checked buffer may be read and written only at the indices of the range being processed. "
    "Keep inputs and outputs in separate buffers so that elements processed in parallel never "
    "race.";

// A whole-array window and a handle that passes both quick tests while *word stays 0.
CheckedBuffer checked(std::vector<uint32_t>& elements, int32_t length, const uint32_t* word) {
  return {elements.data(), length, 0, length - 1, {word, 0, 0}, 0};
}

class PackingKernels : public test::VariantSuite {
 protected:
  void SetUp() override {
    test::VariantSuite::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(library()->built(*find_kernel("UnpackUInt32ToFloatPairKernel")));
    ASSERT_TRUE(library()->built(*find_kernel("PackFloatPairToUInt32Kernel")));
  }
  uint32_t word_ = 0;
};

// Unpacks `input` into fresh arrays, `lowLength` and `highLength` elements long within
// storage of input.size(), filled with kUntouched.
struct Unpacked {
  std::vector<uint32_t> low, high;
  JobResult result;
};
Unpacked unpack(Engine& engine, const std::vector<uint32_t>& input, int32_t lowLength,
                int32_t highLength, const uint32_t* word, const RunOptions& options = {}) {
  Unpacked u{std::vector<uint32_t>(input.size(), kUntouched),
             std::vector<uint32_t>(input.size(), kUntouched),
             {}};
  UnpackJob job{input.data(), checked(u.low, lowLength, word), checked(u.high, highLength, word)};
  u.result = engine.run("UnpackUInt32ToFloatPairKernel", &job, static_cast<int64_t>(input.size()),
                        options);
  return u;
}

struct Packed {
  std::vector<uint32_t> output;
  JobResult result;
};
Packed pack(Engine& engine, std::vector<uint32_t> low, std::vector<uint32_t> high,
            int32_t lowLength, int32_t highLength, const uint32_t* word,
            const RunOptions& options = {}) {
  Packed p{std::vector<uint32_t>(low.size(), kUntouched), {}};
  PackJob job{checked(low, lowLength, word), checked(high, highLength, word), p.output.data()};
  p.result =
      engine.run("PackFloatPairToUInt32Kernel", &job, static_cast<int64_t>(low.size()), options);
  return p;
}

TEST_P(PackingKernels, UnpackAndPackValues) {
  struct UnpackCase {
    uint32_t x, low, high;
  } unpackCases[] = {
      {0x12345678u, 0x3F805678u, 0x3F801234u}, {0x00000000u, 0x3F800000u, 0x3F800000u},
      {0xFFFFFFFFu, 0x3F80FFFFu, 0x3F80FFFFu}, {0x0000FFFFu, 0x3F80FFFFu, 0x3F800000u},
      {0xFFFF0000u, 0x3F800000u, 0x3F80FFFFu}, {0x80000001u, 0x3F800001u, 0x3F808000u},
  };
  std::vector<uint32_t> input;
  for (const UnpackCase& c : unpackCases) input.push_back(c.x);
  const auto n = static_cast<int32_t>(input.size());
  const Unpacked u = unpack(*engine(), input, n, n, &word_);
  ASSERT_TRUE(u.result.ok()) << u.result.describe();
  for (std::size_t i = 0; i < input.size(); ++i) {
    EXPECT_EQ(hex32(u.low[i]), hex32(unpackCases[i].low)) << hex32(input[i]);
    EXPECT_EQ(hex32(u.high[i]), hex32(unpackCases[i].high)) << hex32(input[i]);
  }

  // The upper halves of both inputs are discarded; NaN and infinity patterns are just bits.
  struct PackCase {
    uint32_t low, high, out;
  } packCases[] = {
      {0x3F805678u, 0x3F801234u, 0x12345678u}, {0xFFFF0001u, 0xABCD0002u, 0x00020001u},
      {0x7FC00000u, 0xFF800000u, 0x00000000u}, {0x7F80FFFFu, 0x0000FFFFu, 0xFFFFFFFFu},
      {0x00000001u, 0x80008000u, 0x80000001u},
  };
  std::vector<uint32_t> low, high;
  for (const PackCase& c : packCases) {
    low.push_back(c.low);
    high.push_back(c.high);
  }
  const auto m = static_cast<int32_t>(low.size());
  const Packed p = pack(*engine(), low, high, m, m, &word_);
  ASSERT_TRUE(p.result.ok()) << p.result.describe();
  for (std::size_t i = 0; i < low.size(); ++i)
    EXPECT_EQ(hex32(p.output[i]), hex32(packCases[i].out))
        << hex32(low[i]) << " " << hex32(high[i]);
}

// Windows narrowed to each range on four workers never fail, and unpacking then packing gives
// every value back.
TEST_P(PackingKernels, RoundTripOnMillionsOfValues) {
  constexpr std::size_t kCount = 3'000'017;
  test::Rng rng(0x9ACC);
  std::vector<uint32_t> input(kCount);
  for (uint32_t& x : input) x = rng.next32();
  input[0] = 0;
  input[1] = 0xFFFFFFFFu;
  const auto n = static_cast<int32_t>(kCount);
  const RunOptions options{.rangeSize = 4093};
  const Unpacked u = unpack(*engine(), input, n, n, &word_, options);
  ASSERT_TRUE(u.result.ok()) << u.result.describe();
  const Packed p = pack(*engine(), u.low, u.high, n, n, &word_, options);
  ASSERT_TRUE(p.result.ok()) << p.result.describe();
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < kCount; ++i) {
    // Every unpacked half is a float from 1.0 up to 1.0078125.
    if ((u.low[i] >> 16) != 0x3F80u || (u.high[i] >> 16) != 0x3F80u || p.output[i] != input[i]) {
      if (++wrong <= 5)
        ADD_FAILURE() << i << ": " << hex32(input[i]) << " -> " << hex32(u.low[i]) << " "
                      << hex32(u.high[i]) << " -> " << hex32(p.output[i]);
    }
  }
  EXPECT_EQ(wrong, 0u);
}

// A checked buffer shorter than the job: the engine's window stays within it, and the kernel
// ends the job at the first index past its end. Unpack writes the low half before the high
// half, so a failure on highOutput leaves lowOutput written for that index; nothing after the
// failing index is written, whatever the range size.
TEST_P(PackingKernels, AnIndexPastTheEndEndsTheJobAfterWhatCameBefore) {
  std::vector<uint32_t> input(16);
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = 0x00010002u * static_cast<uint32_t>(i);
  const std::string past10 = "Index 10 is out of range for length 10.";
  for (int32_t rangeSize : {16, 4, 1}) {
    SCOPED_TRACE(rangeSize);
    const RunOptions oneWorker{.threads = 1, .rangeSize = rangeSize};

    const Unpacked high = unpack(*engine(), input, 16, 10, &word_, oneWorker);
    ASSERT_TRUE(high.result.aborted()) << high.result.describe();
    EXPECT_EQ(high.result.exceptionType, "IndexOutOfRange");
    EXPECT_EQ(high.result.message, past10);
    EXPECT_EQ(high.result.describe(), "IndexOutOfRange: " + past10);
    for (std::size_t i = 0; i < 16; ++i) {
      EXPECT_EQ(high.low[i] != kUntouched, i <= 10) << "lowOutput " << i;
      EXPECT_EQ(high.high[i] != kUntouched, i < 10) << "highOutput " << i;
    }

    const Unpacked low = unpack(*engine(), input, 10, 16, &word_, oneWorker);
    ASSERT_TRUE(low.result.aborted()) << low.result.describe();
    EXPECT_EQ(low.result.message, past10);
    for (std::size_t i = 0; i < 16; ++i) {
      EXPECT_EQ(low.low[i] != kUntouched, i < 10) << "lowOutput " << i;
      EXPECT_EQ(low.high[i] != kUntouched, i < 10) << "highOutput " << i;
    }

    // Pack: a failure on either input leaves the output unwritten for that index.
    const std::vector<uint32_t> halves(16, 0x3F800001u);
    for (const auto& [lowLength, highLength] : {std::pair{10, 16}, std::pair{16, 10}}) {
      const Packed p = pack(*engine(), halves, halves, lowLength, highLength, &word_, oneWorker);
      ASSERT_TRUE(p.result.aborted()) << p.result.describe();
      EXPECT_EQ(p.result.exceptionType, "IndexOutOfRange");
      EXPECT_EQ(p.result.message, past10);
      for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(p.output[i] != kUntouched, i < 10) << "output " << i;
    }
  }
}

// A window the caller narrowed itself is kept, within each range: the restricted-window
// message, its line break, and the fixed sentence, byte for byte.
TEST_P(PackingKernels, ACallersNarrowWindowEndsTheJobWithTheWindowMessage) {
  std::vector<uint32_t> input(10, 0x12345678u);
  std::vector<uint32_t> low(10, kUntouched), high(10, kUntouched);
  UnpackJob job{input.data(), checked(low, 10, &word_), checked(high, 10, &word_)};
  job.highOutput.minIndex = 4;
  job.highOutput.maxIndex = 7;
  RunOptions options;
  options.schedule = {{{4, 10}}};
  const JobResult r = engine()->run("UnpackUInt32ToFloatPairKernel", &job, 10, options);
  ASSERT_TRUE(r.aborted()) << r.describe();
  EXPECT_EQ(r.exceptionType, "IndexOutOfRange");
  EXPECT_EQ(r.message,
            "Index 8 is outside the window [4...7] of the range being processed.\n" + kSentence);
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(low[i] != kUntouched, i >= 4 && i <= 8) << "lowOutput " << i;
    EXPECT_EQ(high[i] != kUntouched, i >= 4 && i <= 7) << "highOutput " << i;
  }
  // The caller's record is as it was.
  EXPECT_EQ(job.highOutput.minIndex, 4);
  EXPECT_EQ(job.highOutput.maxIndex, 7);
  EXPECT_EQ(job.lowOutput.maxIndex, 9);
}

// The engine answers the library's safety checks from the version word: bits it forbids end the
// job before the access, bits the access ignores let it run, and a stale handle is refused.
TEST_P(PackingKernels, SafetyHandlesGateTheAccesses) {
  const std::vector<uint32_t> input(8, 0x00020001u);
  struct Case {
    const char* name;
    uint32_t word;
    const char* unpackFailure;  // nullptr: completes
    const char* packFailure;
  } cases[] = {
      {"matching", 0, nullptr, nullptr},
      {"mark bit", kSafetyMark, nullptr, nullptr},
      {"no read", kSafetyNoRead, nullptr, "AccessViolation: the buffer may not be read"},
      {"no write", kSafetyNoWrite, "AccessViolation: the buffer may not be written", nullptr},
      {"stale", 1u << 3, "AccessViolation: the buffer's safety handle is stale",
       "AccessViolation: the buffer's safety handle is stale"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    word_ = c.word;
    const Unpacked u = unpack(*engine(), input, 8, 8, &word_);
    const Packed p =
        pack(*engine(), std::vector<uint32_t>(8, 1u), std::vector<uint32_t>(8, 2u), 8, 8, &word_);
    word_ = 0;
    EXPECT_EQ(u.result.describe(), c.unpackFailure ? c.unpackFailure : "completed");
    EXPECT_EQ(p.result.describe(), c.packFailure ? c.packFailure : "completed");
    // A refused access writes nothing.
    if (c.unpackFailure) {
      EXPECT_EQ(u.low, std::vector<uint32_t>(8, kUntouched));
    }
    EXPECT_EQ(p.output, std::vector<uint32_t>(8, c.packFailure ? kUntouched : 0x00020001u));
  }
  // A handle without a version word fails the quick test and reaches the host's check, which
  // refuses it; nothing is read through the null address.
  const Unpacked u = unpack(*engine(), input, 8, 8, nullptr);
  EXPECT_EQ(u.result.describe(), "AccessViolation: the buffer has no safety handle");
  EXPECT_EQ(u.low, std::vector<uint32_t>(8, kUntouched));
  const Packed p =
      pack(*engine(), std::vector<uint32_t>(8, 1u), std::vector<uint32_t>(8, 2u), 8, 8, nullptr);
  EXPECT_EQ(p.result.describe(), "AccessViolation: the buffer has no safety handle");
  EXPECT_EQ(p.output, std::vector<uint32_t>(8, kUntouched));
}

// A window that reaches outside its buffer is refused before anything runs, naming the buffer;
// a narrower window, or an empty one, runs and is reported by the kernel as it meets it.
TEST_P(PackingKernels, AWindowOutsideItsBufferIsRefusedBeforeTheJobRuns) {
  struct Case {
    int32_t length, minIndex, maxIndex;
    const char* refusal;  // nullptr: the job runs
  } cases[] = {
      {10, 0, 99, "the window [0, 99] is not inside its 10 elements"},
      {10, 0, 10, "the window [0, 10] is not inside its 10 elements"},
      {10, -1, 9, "the window [-1, 9] is not inside its 10 elements"},
      {10, INT32_MIN, INT32_MAX,
       "the window [-2147483648, 2147483647] is not inside its 10 elements"},
      {-5, 0, -6, "its length -5 is negative"},
      {0, 0, 0, "the window [0, 0] is not inside its 0 elements"},
      {10, 0, 9, nullptr},
      {10, 4, 7, nullptr},
      {10, 6, 5, nullptr},  // empty
      {0, 0, -1, nullptr},  // the whole of an empty buffer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " [" << c.minIndex << ", " << c.maxIndex << "]");
    std::vector<uint32_t> input(100, 0x00020001u), low(100, kUntouched), high(100, kUntouched);
    UnpackJob unpackJob{input.data(), checked(low, 100, &word_), checked(high, 100, &word_)};
    unpackJob.highOutput = {high.data(), c.length, c.minIndex, c.maxIndex, {&word_, 0, 0}, 0};
    const JobResult u = engine()->run("UnpackUInt32ToFloatPairKernel", &unpackJob, 100);
    std::vector<uint32_t> packed(100, kUntouched);
    PackJob packJob{{low.data(), c.length, c.minIndex, c.maxIndex, {&word_, 0, 0}, 0},
                    checked(high, 100, &word_),
                    packed.data()};
    const JobResult p = engine()->run("PackFloatPairToUInt32Kernel", &packJob, 100);
    if (!c.refusal) {
      // The kernel meets an index outside the window (or past the length) and reports it.
      EXPECT_TRUE(u.aborted()) << u.describe();
      EXPECT_TRUE(p.aborted()) << p.describe();
      continue;
    }
    EXPECT_EQ(u.status, JobResult::Status::rejected);
    EXPECT_EQ(u.message, "checked buffer 'highOutput' of UnpackUInt32ToFloatPairKernel: " +
                             std::string(c.refusal));
    EXPECT_EQ(p.status, JobResult::Status::rejected);
    EXPECT_EQ(p.message, "checked buffer 'lowInput' of PackFloatPairToUInt32Kernel: " +
                             std::string(c.refusal));
    EXPECT_EQ(low, std::vector<uint32_t>(100, kUntouched));
    EXPECT_EQ(high, std::vector<uint32_t>(100, kUntouched));
    EXPECT_EQ(packed, std::vector<uint32_t>(100, kUntouched));
  }
  // An empty job touches nothing, whatever its windows.
  std::vector<uint32_t> none(1, kUntouched);
  UnpackJob empty{
      none.data(), {none.data(), 1, 0, 99, {&word_, 0, 0}, 0}, checked(none, 1, &word_)};
  EXPECT_TRUE(engine()->run("UnpackUInt32ToFloatPairKernel", &empty, 0).ok());
}

// A handle that fails the quick test while the host's check allows every access (the handle
// expects a denied read the word no longer holds) still moves every value, on the kernels'
// element-at-a-time path. A handle that turns stale between two ranges ends the job at the
// first index of the later range: every earlier element is written and nothing after.
TEST_P(PackingKernels, AHandleFailingItsQuickTestIsCheckedAtEveryAccess) {
  std::vector<uint32_t> low(3000, 0x11110001u), high(3000, 0x22220002u);
  std::vector<uint32_t> output(3000, kUntouched);
  PackJob job{checked(low, 3000, &word_), checked(high, 3000, &word_), output.data()};
  job.lowInput.safety.version = kSafetyNoRead;
  job.highInput.safety.version = kSafetyNoRead;
  EXPECT_EQ(engine()->run("PackFloatPairToUInt32Kernel", &job, 3000).describe(), "completed");
  EXPECT_EQ(output, std::vector<uint32_t>(3000, 0x00020001u));

  const std::vector<uint32_t> input(3000, 0x00020001u);
  for (int32_t staleFrom : {0, 1, 2}) {
    SCOPED_TRACE("stale from range " + std::to_string(staleFrom));
    std::atomic<int32_t> claims{0};
    RunOptions options{.threads = 1, .rangeSize = 1200};
    options.onClaim = [&](int32_t) {
      if (claims++ == staleFrom) word_ = 1u << 3;
    };
    const Unpacked u = unpack(*engine(), input, 3000, 3000, &word_, options);
    word_ = 0;
    EXPECT_EQ(u.result.describe(), "AccessViolation: the buffer's safety handle is stale");
    const size_t firstFailing = 1200u * staleFrom;
    for (size_t i = 0; i < input.size(); ++i) {
      const uint32_t want = i < firstFailing ? 0x3F800001u : kUntouched;
      ASSERT_EQ(u.low[i], want) << "low " << i;
    }
  }
}

// The same far into a long job, where the ranges are long enough to be written with stores that
// bypass the cache (the arrays' element 0 lies 2^24 elements before their buffers, which only
// the ranges handed out touch), and the outputs start one element past a 64-byte boundary, so
// that each range begins with a partial vector: the job still ends at the first index of the
// range that meets the stale handle, with every earlier element written and nothing after.
TEST_P(PackingKernels, AStaleHandleEndsAStreamedJobAfterWhatCameBefore) {
  constexpr int64_t kFar = int64_t{1} << 24;
  constexpr int32_t kRange = 40000, kN = 3 * kRange;
  const auto before = [](auto* p) {
    return reinterpret_cast<decltype(p)>(reinterpret_cast<uintptr_t>(p) - kFar * sizeof(*p));
  };
  const auto past_a_line = [](std::vector<uint32_t>& v) {
    uint32_t* p = v.data();
    while (reinterpret_cast<uintptr_t>(p) % 64 != 4) ++p;
    return p;
  };
  const std::vector<uint32_t> input(kN, 0x00020001u);
  for (int32_t staleFrom : {1, 2}) {
    SCOPED_TRACE("stale from range " + std::to_string(staleFrom));
    std::vector<uint32_t> lowBuffer(kN + 16, kUntouched), highBuffer(kN + 16, kUntouched);
    uint32_t* low = past_a_line(lowBuffer);
    uint32_t* high = past_a_line(highBuffer);
    const auto length = static_cast<int32_t>(kFar + kN);
    UnpackJob job{before(input.data()), checked(lowBuffer, length, &word_),
                  checked(highBuffer, length, &word_)};
    job.lowOutput.elements = before(low);
    job.highOutput.elements = before(high);
    RunOptions options{.threads = 1};
    options.schedule.assign(1, {});
    for (int32_t r = 0; r < 3; ++r) {
      const auto begin = static_cast<int32_t>(kFar + r * kRange);
      options.schedule[0].push_back({begin, begin + kRange});
    }
    std::atomic<int32_t> claims{0};
    options.onClaim = [&](int32_t) {
      if (claims++ == staleFrom) word_ = 1u << 3;
    };
    const JobResult r = engine()->run("UnpackUInt32ToFloatPairKernel", &job, length, options);
    word_ = 0;
    EXPECT_EQ(r.describe(), "AccessViolation: the buffer's safety handle is stale");
    const auto firstFailing = static_cast<std::size_t>(kRange * staleFrom);
    for (std::size_t i = 0; i < input.size(); ++i) {
      ASSERT_EQ(low[i], i < firstFailing ? 0x3F800001u : kUntouched) << "low " << i;
      ASSERT_EQ(high[i], i < firstFailing ? 0x3F800002u : kUntouched) << "high " << i;
    }
  }
}

// Probes, on every worker, that an entry call starts with an empty frame chain.
std::atomic<int> g_dirtyChains{0};
void chain_probe_entry(void*, uint64_t, void*, void* ranges, int32_t jobIndex) {
  if (*frame_chain_slot() != nullptr) ++g_dirtyChains;
  const auto claim = reinterpret_cast<ClaimRangeFn>(host_function(SWATH_HOST_CLAIM_RANGE));
  int32_t begin = 0, end = 0;
  while (claim(ranges, jobIndex, &begin, &end) != 0) {
  }
}

// Every worker fails at its first index: one failure is reported, the job ends, every worker's
// frame chain is put back, and the next jobs run normally.
TEST_P(PackingKernels, ManyWorkersFailingReportOneFailure) {
  Engine engine(*library(), {.threads = 8});
  const std::vector<uint32_t> input(8 * 512, 7u);
  for (int round = 0; round < 20; ++round) {
    const Unpacked u = unpack(engine, input, 0, 8 * 512, &word_, {.rangeSize = 16});
    ASSERT_TRUE(u.result.aborted()) << u.result.describe();
    EXPECT_EQ(u.result.exceptionType, "IndexOutOfRange");
    // Which worker fails first varies; each index is one its range starts with.
    const std::string& m = u.result.message;
    ASSERT_TRUE(m.starts_with("Index ") && m.ends_with(" is out of range for length 0.")) << m;
    const int index = std::stoi(m.substr(6));
    EXPECT_EQ(index % 16, 0) << m;
    EXPECT_EQ(u.low, std::vector<uint32_t>(input.size(), kUntouched));
    EXPECT_EQ(u.high, std::vector<uint32_t>(input.size(), kUntouched));
    EXPECT_EQ(*frame_chain_slot(), nullptr);
  }
  g_dirtyChains = 0;
  const JobResult probe =
      engine.run_entry(chain_probe_entry, nullptr, 0, 8 * 512, {.rangeSize = 16});
  ASSERT_TRUE(probe.ok()) << probe.describe();
  EXPECT_EQ(g_dirtyChains, 0);
  const Unpacked after = unpack(engine, input, 8 * 512, 8 * 512, &word_, {.rangeSize = 16});
  EXPECT_TRUE(after.result.ok()) << after.result.describe();
  EXPECT_EQ(after.high, std::vector<uint32_t>(input.size(), 0x3F800000u));
}

INSTANTIATE_TEST_SUITE_P(AllVariants, PackingKernels, test::variant_indices(),
                         test::variant_test_name);

}  // namespace
}  // namespace swath

// The host engine on its own: kernel table, host functions, half conversions, range hand-out,
// rejections, aborts, nested jobs and safety checks. The kernels are stood in for by fake
// entries of the KernelEntry shape that use the host functions as the library does.
#include "swath/engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/fake_entries.h"

namespace {

using swath::ElementRange;
using swath::Engine;
using swath::JobResult;
using swath::RunOptions;

// Lengths are passed as int64_t but range bounds are int32_t, so this is the longest job the
// engine takes; one more is rejected.
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

using swath::test::claim;
using swath::test::host;
using swath::test::patch;
using swath::test::range_loop;

// Leaves an entry the way a failing kernel does. The lookup happens once, on the first abort. The
// host function is not expected to come back, and std::abort keeps the [[noreturn]] promise by
// ending the process if it does.
[[noreturn]] void host_abort(const char* type, const char* message) {
  static const auto fn = host<swath::HostAbortFn>(SWATH_HOST_ABORT);
  fn(type, message);
  std::abort();
}

// ---- Fake entries ----------------------------------------------------------------------------

// Counts every index it is handed, and every entry call.
struct MarkJob {
  // One counter for each element, so the array must be at least as long as the job.
  std::atomic<int>* hits;
  std::atomic<int>* ranges;
};
// Counts calls even when a worker gets no range, which is how the rejection test shows that
// nothing ran at all. It is never reset here, so a test that reads it clears it first.
std::atomic<int> g_entryCalls{0};

// The record holds only pointers, so workers that are given their own copies of it still add to
// the same counters.
void mark_entry(void* job, uint64_t, void* patchData, void* ranges, int32_t jobIndex) {
  ++g_entryCalls;
  const MarkJob& j = *static_cast<MarkJob*>(job);
  range_loop(job, patchData, ranges, jobIndex, [&](int32_t begin, int32_t end) {
    j.ranges->fetch_add(1);
    // Adding instead of storing makes an index that is handed out twice show up as 2.
    for (int32_t i = begin; i < end; ++i) j.hits[i].fetch_add(1);
  });
}

// Records each range as handed out, with the patch count, the worker and its thread.
struct Handed {
  int32_t worker, begin, end;
  std::thread::id thread;
  const void* record;
  bool operator==(const Handed& o) const {
    return worker == o.worker && begin == o.begin && end == o.end;
  }
};
struct RecordJob {
  std::mutex* mutex;
  std::vector<Handed>* log;
};

// Workers log at the same time, hence the lock. Each worker's ranges keep their hand-out order in
// the log, but ranges of different workers may interleave in any way.
void record_entry(void* job, uint64_t, void* patchData, void* ranges, int32_t jobIndex) {
  const RecordJob& j = *static_cast<RecordJob*>(job);
  range_loop(job, patchData, ranges, jobIndex, [&](int32_t begin, int32_t end) {
    std::lock_guard lock(*j.mutex);
    j.log->push_back({jobIndex, begin, end, std::this_thread::get_id(), job});
  });
}

// Runs record_entry and returns its log. The mutex and the log are locals, and the log is read
// without the lock, so this depends on run_entry returning only after every worker has finished
// with the job.
std::vector<Handed> record_run(Engine& engine, int64_t length, const RunOptions& options,
                               JobResult* result = nullptr) {
  std::mutex mutex;
  std::vector<Handed> log;
  RecordJob job{&mutex, &log};
  JobResult r = engine.run_entry(record_entry, &job, sizeof job, length, options);
  EXPECT_TRUE(r.ok()) << r.describe();
  if (result) *result = r;
  return log;
}

// ---- Kernel table ----------------------------------------------------------------------------

TEST(KernelTable, RowsDescribeTheirRecords) {
  // General rules are checked on each row first, then a few kernels are pinned down field by
  // field.
  auto table = swath::kernel_table();
  ASSERT_FALSE(table.empty());
  std::set<std::string_view> ids, names;
  for (const swath::KernelInfo& k : table) {
    EXPECT_EQ(k.id.size(), 32u);
    EXPECT_EQ(k.id.find_first_not_of("0123456789abcdef"), std::string_view::npos) << k.id;
    EXPECT_TRUE(k.name.ends_with("Kernel")) << k.name;
    ids.insert(k.id);
    names.insert(k.name);
    // An array field must end inside the job record: a plain one is an 8-byte pointer, a checked
    // one a whole CheckedBuffer stored in place.
    for (const swath::ArrayInfo& a : k.arrays)
      EXPECT_LE(a.offset + (a.checked ? sizeof(swath::CheckedBuffer) : 8), k.jobSize) << k.name;
  }
  // The sets drop duplicates, so equal sizes prove that a lookup by id or by name can match one
  // row only.
  EXPECT_EQ(ids.size(), table.size());
  EXPECT_EQ(names.size(), table.size());

  const swath::KernelInfo* sqrt = swath::find_kernel("SqrtKernel");
  ASSERT_NE(sqrt, nullptr);
  EXPECT_EQ(sqrt->id, "75df542131718b11cca2815b407f6804");
  EXPECT_EQ(sqrt->family, "arith");
  EXPECT_EQ(sqrt->job, "UnaryF32Job");
  EXPECT_EQ(sqrt->jobSize, sizeof(swath::UnaryF32Job));
  ASSERT_EQ(sqrt->arrays.size(), 2u);
  EXPECT_EQ(sqrt->arrays[1].name, "output");
  EXPECT_EQ(sqrt->arrays[1].offset, offsetof(swath::UnaryF32Job, output));
  EXPECT_TRUE(sqrt->params.empty());

  const swath::KernelInfo* isInf = swath::find_kernel("IsInfKernel");
  ASSERT_EQ(isInf->params.size(), 2u);
  EXPECT_EQ(isInf->params[1].name, "detectPositive");
  EXPECT_EQ(isInf->params[1].type, swath::ParamType::b8);
  // An odd offset shows that b8 parameters are packed by the byte; padding each flag to four bytes
  // would put the second on a multiple of four.
  EXPECT_EQ(isInf->params[1].offset, 17u);
  EXPECT_EQ(isInf->output, swath::ElemType::i32);

  const swath::KernelInfo* dequant = swath::find_kernel("DequantizeUInt8Kernel");
  EXPECT_EQ(dequant->params[1].type, swath::ParamType::u8);
  EXPECT_EQ(dequant->params[1].offset, 20u);

  const swath::KernelInfo* unpack = swath::find_kernel("UnpackUInt32ToFloatPairKernel");
  ASSERT_EQ(unpack->arrays.size(), 3u);
  // One record can mix both kinds of array: the input is a bare pointer, while the outputs carry
  // an index window and a safety handle that the host has to deal with.
  EXPECT_FALSE(unpack->arrays[0].checked);
  EXPECT_TRUE(unpack->arrays[2].checked);
  EXPECT_EQ(unpack->arrays[2].offset, offsetof(swath::UnpackJob, highOutput));
  EXPECT_EQ(unpack->extra, swath::ExtraHost::check_write);

  const swath::KernelInfo* range = swath::find_kernel("RangeKernel");
  // This kernel only produces values, so its input type is none and its single array is the
  // output.
  EXPECT_EQ(range->input, swath::ElemType::none);
  EXPECT_EQ(range->arrays.size(), 1u);
  EXPECT_EQ(swath::find_kernel("CastHalfToFloatKernel")->extra, swath::ExtraHost::half_to_float);
}

// A query matches without regard to case, as a full name, a name without its "Kernel" ending, or
// an id. The match is on the whole stem and not a prefix: "Neg" must find NegKernel although
// NegIntKernel also starts with it, and "Sqrtt" finds nothing.
TEST(KernelTable, FindsByNameStemOrId) {
  struct Case {
    const char* query;
    const char* expected;  // nullptr: unknown
  } cases[] = {
      {"SqrtKernel", "SqrtKernel"},
      {"sqrtkernel", "SqrtKernel"},
      {"Sqrt", "SqrtKernel"},
      {"SQRT", "SqrtKernel"},
      {"75df542131718b11cca2815b407f6804", "SqrtKernel"},
      {"75DF542131718B11CCA2815B407F6804", "SqrtKernel"},
      {"Neg", "NegKernel"},
      {"NegInt", "NegIntKernel"},
      {"Sqrtt", nullptr},
      {"Kernel", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const swath::KernelInfo* k = swath::find_kernel(c.query);
    if (!c.expected) {
      EXPECT_EQ(k, nullptr) << c.query;
    } else {
      // A fatal check, because the next line reads through the pointer.
      ASSERT_NE(k, nullptr) << c.query;
      EXPECT_EQ(k->name, c.expected) << c.query;
    }
  }
}

// ---- Host functions and loading ---------------------------------------------------------------

TEST(HostFunctions, AnswersEveryNameTheLibraryAsksFor) {
  const char* names[] = {
      SWATH_HOST_ABORT,         SWATH_HOST_CLAIM_RANGE,   SWATH_HOST_PATCH_RANGE_WINDOWS,
      SWATH_HOST_HALF_TO_FLOAT, SWATH_HOST_FLOAT_TO_HALF, SWATH_HOST_CHECK_READ,
      SWATH_HOST_CHECK_WRITE};
  // Collecting the addresses catches two names wired to the same function: each would still be
  // non-null, but the set would hold fewer than seven.
  std::set<swath::HostFunction> addresses;
  for (const char* name : names) {
    EXPECT_NE(swath::host_function(name), nullptr) << name;
    addresses.insert(swath::host_function(name));
  }
  EXPECT_EQ(addresses.size(), 7u);
  EXPECT_EQ(swath::host_function("host.unknown"), nullptr);
  // The trailing space shows that names are compared in full, not by their beginning.
  EXPECT_EQ(swath::host_function("host.abort "), nullptr);
  EXPECT_EQ(swath::host_function(nullptr), nullptr);

  // The library passes the half widened to 32 bits.
  EXPECT_EQ(host<swath::HalfToFloatFn>(SWATH_HOST_HALF_TO_FLOAT)(0x3c00u), 1.0f);
  // 0xc000 has the sign bit, exponent 16 and no mantissa, so it is -(2^(16 - 15)) = -2.
  EXPECT_EQ(host<swath::HalfToFloatFn>(SWATH_HOST_HALF_TO_FLOAT)(0xc000u), -2.0f);
  EXPECT_EQ(host<swath::FloatToHalfFn>(SWATH_HOST_FLOAT_TO_HALF)(65504.0f), 0x7bffu);
}

// Entries link their frames through this slot, and an abort unwinds the chain of its own thread,
// so two threads must never share one. The null check also requires that earlier tests on this
// thread left the chain empty.
TEST(HostFunctions, FrameChainSlotIsOnePerThread) {
  swath::AbortFrame** mine = swath::frame_chain_slot();
  EXPECT_EQ(mine, swath::frame_chain_slot());
  EXPECT_EQ(*mine, nullptr);
  swath::AbortFrame** other = nullptr;
  // The join comes before the comparison so that `other` is written by then. The pointer is only
  // compared, never read through, because its thread has ended.
  std::thread([&] { other = swath::frame_chain_slot(); }).join();
  EXPECT_NE(mine, other);
}

TEST(Library, ReportsLoadFailuresAndMissingExports) {
  try {
    swath::Library::open("/nonexistent/libnothing.so");
    FAIL() << "expected an Error";
  } catch (const swath::Error& e) {
    // Only the start is compared, since the rest is the loader's own text and differs between
    // systems.
    EXPECT_TRUE(std::string(e.what()).starts_with("cannot load /nonexistent/libnothing.so: "))
        << e.what();
  }
  // A fresh image brings its own libc and takes one of the few link-map namespaces, so it is
  // loaded once per process however often the test runs.
  static const swath::Library freshLibm = swath::Library::open("libm.so.6", true);
  const swath::Library plainLibm = swath::Library::open("libm.so.6");
  // Both ways of loading must behave alike. The library loads and finds its own symbols, but a
  // missing export gives nullptr and an unbuilt kernel gives false; only making an Engine from it
  // throws.
  for (const swath::Library* lib : {&plainLibm, &freshLibm}) {
    const swath::Library& libm = *lib;
    EXPECT_EQ(libm.path(), "libm.so.6");
    EXPECT_NE(libm.symbol("cos"), nullptr);
    EXPECT_EQ(libm.symbol("swath_initialize"), nullptr);
    EXPECT_FALSE(libm.built(*swath::find_kernel("SqrtKernel")));
    // Not a kernel library: there is nothing to bind.
    EXPECT_THROW(Engine(libm, {.threads = 1}), swath::Error);
  }
}

TEST(Engine, ThreadCount) {
  // Zero is refused when it is asked for explicitly; the default, checked below, is one thread for
  // each hardware thread.
  EXPECT_THROW(Engine({.threads = -1}), swath::Error);
  EXPECT_THROW(Engine({.threads = 0}), swath::Error);
  EXPECT_EQ(Engine({.threads = 3}).threads(), 3);
  EXPECT_EQ(Engine().threads(), swath::hardware_threads());
  // Refused before any thread starts, however large.
  for (int threads : {swath::kMaxEngineThreads + 1, 100000, std::numeric_limits<int>::max()}) {
    try {
      Engine engine({.threads = threads});
      // Reported without leaving the test, so the remaining counts are still tried.
      ADD_FAILURE() << threads << " threads were accepted";
    } catch (const swath::Error& e) {
      EXPECT_STREQ(
          e.what(),
          ("an engine may have at most 1024 threads, not " + std::to_string(threads)).c_str());
    }
  }
}

// ---- Half conversions ------------------------------------------------------------------------

// The value of a half computed from its fields with ldexp, independent of both conversions.
double half_value(uint16_t h) {
  // A half has 1 sign bit, 5 exponent bits and 10 mantissa bits. The 25 below is the exponent bias
  // of 15 plus the 10 mantissa bits: 0x3c00 has exponent 15 and mantissa 0, giving 1024 * 2^-10 =
  // 1. Exponent 0 has no implicit 1024, so 0x0001 is 2^-24.
  const int exponent = (h >> 10) & 0x1f;
  const int mantissa = h & 0x3ff;
  const double magnitude = exponent == 0x1f ? HUGE_VAL  // NaNs are not asked for
                           : exponent       ? std::ldexp(1024 + mantissa, exponent - 25)
                                            : std::ldexp(mantissa, -24);
  // Negating the magnitude instead of multiplying by a sign keeps 0x8000 as -0.0.
  return (h & 0x8000) ? -magnitude : magnitude;
}

// The nearest half (ties to the even pattern) by search over the finite magnitudes.
uint16_t nearest_half(float f) {
  // signbit also sees the sign of -0.0, which f < 0 would miss.
  const uint16_t sign = std::signbit(f) ? 0x8000 : 0;
  const double a = std::fabs(static_cast<double>(f));
  // 65520 lies halfway between 65504, the largest finite half, and 65536, the next step. 0x7bff is
  // odd, so the tie goes up to 0x7c00, which is infinity.
  if (a >= 65520.0) return sign | 0x7c00;
  // A binary search works because, with the sign left out, a larger pattern always means a larger
  // value.
  uint16_t lo = 0, hi = 0x7bff;  // the largest magnitude at or below a
  while (lo < hi) {
    // The + 1 rounds the middle up. With lo = 4 and hi = 5 it gives 5; rounding down would give 4,
    // and lo = mid would then loop forever.
    const uint16_t mid = static_cast<uint16_t>((lo + hi + 1) / 2);
    if (half_value(mid) <= a)
      lo = mid;
    else
      hi = static_cast<uint16_t>(mid - 1);
  }
  // Reached for 65504 up to just under 65520. The next pattern is infinity, so there is no finite
  // neighbour above to measure against.
  if (lo == 0x7bff) return sign | lo;
  const double below = a - half_value(lo), above = half_value(static_cast<uint16_t>(lo + 1)) - a;
  // On a tie an odd lo moves up to the even pattern. 1 + 2^-11 lies midway between 0x3c00 and
  // 0x3c01 and stays at 0x3c00; 1 + 3 * 2^-11 lies between 0x3c01 and 0x3c02 and goes up to
  // 0x3c02.
  const bool up = above < below || (above == below && (lo & 1));
  // Adding 1 to the pattern carries from the mantissa into the exponent where needed: 0x3bff + 1
  // is 0x3c00, which is exactly 1.0.
  return static_cast<uint16_t>(sign | (lo + up));
}

// Comparing patterns instead of values tells -0.0 from 0.0 and lets NaNs compare equal.
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST(Half, HalfToFloatIsExactForEveryHalf) {
  // Goes into the test report, so that a reader can tell on which kind of machine the fast and the
  // software conversion were compared.
  RecordProperty("f16c", swath::detail::half_conversions_use_f16c() ? "yes" : "no");
  // The counter is 32 bits wide because a uint16_t could never exceed 0xffff and the loop would
  // not end.
  for (uint32_t h = 0; h <= 0xffff; ++h) {
    const auto half = static_cast<uint16_t>(h);
    const float fast = swath::half_to_float(half);
    const float soft = swath::detail::half_to_float_software(half);
    ASSERT_EQ(bits(fast), bits(soft)) << std::hex << h;
    const bool nan = (h & 0x7c00) == 0x7c00 && (h & 0x3ff);
    // The sign moves from bit 15 to bit 31, and the payload moves up by 23 - 10 = 13 bits.
    // 0x7fc00000 is the all-ones exponent with the quiet bit, so 0x7c01 must become 0x7fc02000.
    if (nan) {
      // Sign and payload kept, quiet bit set.
      ASSERT_EQ(bits(soft), ((h & 0x8000) << 16) | 0x7fc00000u | ((h & 0x3ff) << 13)) << h;
    } else {
      ASSERT_EQ(static_cast<double>(soft), half_value(half)) << std::hex << h;
      ASSERT_EQ(std::signbit(soft), (h & 0x8000) != 0);
    }
  }
}

TEST(Half, FloatToHalfRoundTripsEveryHalf) {
  for (uint32_t h = 0; h <= 0xffff; ++h) {
    const auto half = static_cast<uint16_t>(h);
    // Widening already sets the quiet bit, so a signalling NaN cannot come back as it was: 0x7c01
    // returns as 0x7e01. Every other pattern must return unchanged, both zeros included.
    const float f = swath::detail::half_to_float_software(half);
    // A NaN comes back with its payload and the quiet bit.
    const uint16_t expected = std::isnan(f) ? static_cast<uint16_t>(h | 0x200) : half;
    ASSERT_EQ(swath::detail::float_to_half_software(f), expected) << std::hex << h;
    ASSERT_EQ(swath::float_to_half(f), expected) << std::hex << h;
  }
}

TEST(Half, FloatToHalfRoundsToNearestEven) {
  // The inputs are gathered first and then checked in two steps: the software conversion against
  // the search in nearest_half, and the public conversion against the software one.
  std::vector<float> inputs;
  // Every tie between neighbouring halves, and the floats just either side of it.
  for (uint16_t m = 0; m < 0x7bff; ++m) {
    // Midpoints have at most 12 significant bits, so the cast to float is exact. The loop stops
    // before 0x7bff because the value after it is infinity; the tie at 65520 is in the list below
    // instead.
    const auto tie = static_cast<float>((half_value(m) + half_value(m + 1)) / 2);
    for (float f : {tie, std::nextafter(tie, 0.0f), std::nextafter(tie, 1e9f)}) {
      inputs.push_back(f);
      inputs.push_back(-f);
    }
  }
  // Overflow, float subnormals, the zero tie and random patterns.
  const float more[] = {65504.0f,
                        std::nextafter(65520.0f, 0.0f),
                        65520.0f,
                        65536.0f,
                        1e10f,
                        std::numeric_limits<float>::max(),
                        std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::denorm_min(),
                        std::numeric_limits<float>::min(),
                        std::ldexp(1.0f, -25),
                        std::nextafter(std::ldexp(1.0f, -25), 1.0f),
                        std::ldexp(3.0f, -26),
                        std::ldexp(1.0f, -14),
                        std::nextafter(std::ldexp(1.0f, -14), 0.0f),
                        0.0f};
  // Around zero, 2^-25 is half the smallest subnormal and rounds to even, which is 0, while the
  // next float up and 3 * 2^-26 both round to 0x0001.
  for (float f : more) {
    inputs.push_back(f);
    inputs.push_back(-f);
  }
  // A fixed seed makes a failure repeat on the next run.
  std::mt19937 random(12345);
  for (int i = 0; i < 20000; ++i) {
    const float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
    // nearest_half compares magnitudes, which means nothing for a NaN; NaNs have their own table
    // below.
    if (!std::isnan(f)) inputs.push_back(f);
  }
  for (float f : inputs) {
    const uint16_t soft = swath::detail::float_to_half_software(f);
    ASSERT_EQ(soft, nearest_half(f)) << std::hexfloat << f;
    ASSERT_EQ(swath::float_to_half(f), soft) << std::hexfloat << f;
  }

  // NaN keeps its sign and the top payload bits, and is quiet.
  struct NaNCase {
    // The top ten mantissa bits are kept and the quiet bit 0x200 is added. 0x7f802000 has mantissa
    // 0x2000, which shifted down by 13 is 1, giving 0x7e01. In 0x7f800001 the only payload bit is
    // shifted out, and without the quiet bit the result would be 0x7c00, an infinity.
    uint32_t in;
    uint16_t out;
  } nans[] = {{0x7fc00000u, 0x7e00}, {0x7f800001u, 0x7e00}, {0xffbfe000u, 0xffff},
              {0x7f802000u, 0x7e01}, {0xff800001u, 0xfe00}, {0x7fffffffu, 0x7fff}};
  for (const NaNCase& c : nans) {
    const float f = std::bit_cast<float>(c.in);
    EXPECT_EQ(swath::detail::float_to_half_software(f), c.out) << std::hex << c.in;
    EXPECT_EQ(swath::float_to_half(f), c.out) << std::hex << c.in;
  }
}

// ---- Range hand-out -------------------------------------------------------------------------

TEST(Handout, CoversEveryIndexOnce) {
  Engine engine({.threads = 4});
  struct Case {
    // 0 leaves the choice to the engine, which may then use all its threads.
    int threads;
    int64_t length;
    int32_t rangeSize;
  } cases[] = {{1, 1000, 7}, {4, 1000, 7}, {4, 100003, 13}, {4, 5, 1000},
               {4, 0, 3},    {4, 64, 1},   {2, 1, 1},       {0, 4099, 4096}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.threads << " threads, length " << c.length << ", range size " << c.rangeSize);
    // The counters start at zero. For length 0 the vector is empty, and the entry must not touch
    // it.
    std::vector<std::atomic<int>> hits(static_cast<std::size_t>(c.length));
    std::atomic<int> ranges{0};
    MarkJob job{hits.data(), &ranges};
    JobResult r = engine.run_entry(mark_entry, &job, sizeof job, c.length,
                                   {.threads = c.threads, .rangeSize = c.rangeSize});
    ASSERT_TRUE(r.ok()) << r.describe();
    for (int64_t i = 0; i < c.length; ++i) ASSERT_EQ(hits[static_cast<std::size_t>(i)], 1) << i;
    // The number of ranges is the length divided by the range size, rounded up: 1000 by 7 gives
    // 1006 / 7 = 143, 4099 by 4096 gives 2, and length 0 gives none.
    EXPECT_EQ(ranges, (c.length + c.rangeSize - 1) / c.rangeSize);
  }
}

// Claims first as workers the job does not have, then runs as mark_entry.
std::atomic<int> g_foreignClaims{0};
void foreign_claim_entry(void* job, uint64_t, void* patchData, void* ranges, int32_t jobIndex) {
  int32_t begin = 0, end = 0;
  // Below the first worker, past the last one, and the largest index, where computing a position
  // from it could overflow. These come before the real claims, while all the work is still there
  // to be taken.
  for (int32_t other : {-1, jobIndex + 8, std::numeric_limits<int32_t>::max()}) {
    if (claim(ranges, other, &begin, &end)) ++g_foreignClaims;
  }
  // A foreign claim that succeeded would also take elements away from this call, so the check that
  // each index was hit once would fail too.
  mark_entry(job, 0, patchData, ranges, jobIndex);
}

TEST(Handout, ClaimsAsAWorkerTheJobDoesNotHaveGetNothing) {
  Engine engine({.threads = 3});
  // With one thread the engine still has workers 1 and 2, but they are not part of the job.
  for (int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    g_foreignClaims = 0;
    std::vector<std::atomic<int>> hits(90);
    std::atomic<int> ranges{0};
    MarkJob job{hits.data(), &ranges};
    JobResult r = engine.run_entry(foreign_claim_entry, &job, sizeof job, 90,
                                   {.threads = threads, .rangeSize = 10});
    ASSERT_TRUE(r.ok()) << r.describe();
    EXPECT_EQ(g_foreignClaims, 0);
    for (auto& h : hits) ASSERT_EQ(h, 1);
  }
}

// Adding the range size to a begin near the end would overflow int32_t, so the last range has to
// be cut at the length. With (1 << 30) - 1 two full ranges reach kMaxInt - 1 and one element is
// left. The ranges are logged instead of marked, as marking would need two billion counters.
TEST(Handout, RangesNearTheLargestLength) {
  Engine engine({.threads = 4});
  struct Case {
    int32_t rangeSize;
    std::vector<std::pair<int32_t, int32_t>> expected;
  } cases[] = {
      {kMaxInt, {{0, kMaxInt}}},
      {kMaxInt - 1, {{0, kMaxInt - 1}, {kMaxInt - 1, kMaxInt}}},
      {(1 << 30) - 1, {{0, (1 << 30) - 1}, {(1 << 30) - 1, kMaxInt - 1}, {kMaxInt - 1, kMaxInt}}}};
  for (const Case& c : cases) {
    std::vector<Handed> log = record_run(engine, kMaxInt, {.rangeSize = c.rangeSize});
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const Handed& h : log) got.emplace_back(h.begin, h.end);
    // Workers log in no fixed order, so the ranges are sorted before they are compared.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.expected) << c.rangeSize;
  }
}

TEST(Handout, ExplicitScheduleIsHandedOutAsItStands) {
  Engine engine({.threads = 4});
  // Empty and reversed ranges included; worker 2 gets nothing.
  RunOptions options;
  // The schedule is data for the hand-out, not a request to tidy it: worker 1 must be handed [5,
  // 5) and then [9, 6), although neither holds an element.
  options.schedule = {{{0, 4}, {10, 12}}, {{5, 5}, {9, 6}}, {}, {{4, 9}}};
  std::mutex mutex;
  std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> patched;
  // The hook runs on the worker's own thread, so the map needs a lock.
  options.onPatch = [&](int32_t worker, int32_t begin, int32_t count) {
    std::lock_guard lock(mutex);
    patched[worker].emplace_back(begin, count);
  };
  std::vector<Handed> log = record_run(engine, 12, options);

  std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> handed;
  for (const Handed& h : log) handed[h.worker].emplace_back(h.begin, h.end);
  for (int32_t w = 0; w < 4; ++w) {
    std::vector<std::pair<int32_t, int32_t>> expected, expectedPatches;
    for (ElementRange r : options.schedule[static_cast<std::size_t>(w)]) {
      expected.emplace_back(r.begin, r.end);
      // The patch count is end - begin without clamping: 0 for [5, 5) and -3 for [9, 6).
      expectedPatches.emplace_back(r.begin, r.end - r.begin);
    }
    // Looking up a worker that logged nothing creates an empty list, which is what worker 2 is
    // expected to have.
    EXPECT_EQ(handed[w], expected) << "worker " << w;
    EXPECT_EQ(patched[w], expectedPatches) << "worker " << w;
  }
}

TEST(Handout, WorkersArePersistentThreads) {
  Engine engine({.threads = 3});
  RunOptions options;
  // One range for each worker by schedule. With the default hand-out a fast worker could take all
  // three, and the others would be missing from the maps.
  options.schedule = {{{0, 1}}, {{1, 2}}, {{2, 3}}};
  std::map<int32_t, std::thread::id> first, second;
  for (const Handed& h : record_run(engine, 3, options)) first[h.worker] = h.thread;
  for (const Handed& h : record_run(engine, 3, options)) second[h.worker] = h.thread;
  EXPECT_EQ(first, second);
  EXPECT_EQ(first[0], std::this_thread::get_id());  // worker 0 is the calling thread
  // Three different ids, so no thread stands in for two workers.
  EXPECT_EQ(std::set<std::thread::id>({first[0], first[1], first[2]}).size(), 3u);
}

TEST(Handout, ConcurrentCallersEachGetTheirJob) {
  Engine engine({.threads = 3});
  constexpr int kLength = 20000;
  // Each round has its record and range counter on the caller's own stack, so the two callers
  // share nothing but the engine.
  auto caller = [&](std::vector<std::atomic<int>>& hits, JobResult& result) {
    for (int round = 0; round < 20; ++round) {
      std::atomic<int> ranges{0};
      MarkJob job{hits.data(), &ranges};
      result = engine.run_entry(mark_entry, &job, sizeof job, kLength, {.rangeSize = 97});
      if (!result.ok()) return;
    }
  };
  std::vector<std::atomic<int>> a(kLength), b(kLength);
  JobResult ra, rb;
  std::thread other([&] { caller(b, rb); });
  caller(a, ra);
  other.join();
  EXPECT_TRUE(ra.ok() && rb.ok());
  // Each caller ran 20 rounds over its own array. If the engine mixed up two jobs, one array would
  // have counts above 20 and the other below.
  for (int i = 0; i < kLength; ++i) ASSERT_TRUE(a[i] == 20 && b[i] == 20) << i;
}

// An entry that holds its job open until told, and notes whether another job ran meanwhile.
struct HoldJob {
  std::atomic<int>* running;  // jobs inside an entry call now
  std::atomic<bool>* overlapped;
  std::atomic<bool>* entered;
  std::atomic<bool>* release;  // nullptr: return at once
};

void hold_entry(void* job, uint64_t, void*, void*, int32_t) {
  const HoldJob& j = *static_cast<HoldJob*>(job);
  // fetch_add returns the value before the addition, so anything but 0 means another job was
  // inside its entry at that moment.
  if (j.running->fetch_add(1) != 0) j.overlapped->store(true);
  // Set only after the overlap check, so whoever waits for it knows that the job is counted as
  // running.
  j.entered->store(true);
  while (j.release && !j.release->load()) std::this_thread::yield();
  j.running->fetch_sub(1);
}

// A job started while another runs waits for it: the first thread to use an engine takes its
// run lock by a fast path, which a second thread must still wait for, and which it takes over.
TEST(Handout, AJobStartedWhileAnotherRunsWaitsForIt) {
  for (int threads : {1, 3}) {
    Engine engine({.threads = threads});
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    // `holder` runs a job that stays open until `other`'s job has been started for a while.
    auto overlap_once = [&](bool holderIsMain) {
      // New flags for each overlap, while `running` and `overlapped` are shared by all of them and
      // gather the result for the whole engine.
      std::atomic<bool> held{false}, release{false}, otherEntered{false};
      HoldJob holding{&running, &overlapped, &held, &release};
      HoldJob quick{&running, &overlapped, &otherEntered, nullptr};
      auto hold = [&] {
        // One thread makes the caller the only worker, so the job holds the engine from the very
        // thread that started it.
        return engine.run_entry(hold_entry, &holding, sizeof holding, 1, {.threads = 1});
      };
      // Waits until the holding job is inside its entry; otherwise the quick job could run first
      // and prove nothing.
      auto other = [&] {
        while (!held.load()) std::this_thread::yield();
        return engine.run_entry(hold_entry, &quick, sizeof quick, 1, {.threads = 1});
      };
      JobResult a, b;
      // `a` is the holder's result and `b` the other's, whichever thread runs which. The two
      // threads assign different variables, and both are read only after the joins.
      std::thread second([&] { (holderIsMain ? b : a) = holderIsMain ? other() : hold(); });
      // A third thread has to do the release, because one of the others is inside the holding job
      // and the other is blocked waiting for the engine.
      std::thread releaser([&] {
        while (!held.load()) std::this_thread::yield();
        // Gives the second job time to start and, if the lock did not hold it back, to enter. A
        // slow machine can hide a missing wait but cannot make a correct engine fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(otherEntered.load()) << "a job ran while another held the engine";
        release.store(true);
      });
      (holderIsMain ? a : b) = holderIsMain ? hold() : other();
      second.join();
      releaser.join();
      EXPECT_TRUE(a.ok() && b.ok());
      EXPECT_TRUE(otherEntered.load());
    };
    // A first job gives this thread the fast path.
    std::atomic<bool> entered{false};
    HoldJob first{&running, &overlapped, &entered, nullptr};
    // Runs to its end on this thread before any other thread has used the engine.
    ASSERT_TRUE(engine.run_entry(hold_entry, &first, sizeof first, 1, {.threads = 1}).ok());
    overlap_once(true);   // this thread holds the engine by the fast path; the other takes it over
    overlap_once(false);  // another thread holds it while this one waits
    overlap_once(true);   // and this one again, through the same lock as every thread now
    EXPECT_FALSE(overlapped.load()) << threads << " threads";
  }
}

// Records the checked windows of an UnpackJob as the entry sees them after each patch.
struct Window {
  int32_t begin, end, lowMin, lowMax, highMin, highMax;
  // Kept to show that narrowing the windows leaves the rest of the record alone.
  const uint32_t* input;
};
// The log is global because the entry gets a real UnpackJob, which has no field for a pointer to
// it.
std::mutex g_windowMutex;
std::vector<Window> g_windows;

// Reads the windows inside the range body, so it sees them just as a kernel would while it works
// on that range.
void window_entry(void* job, uint64_t, void* patchData, void* ranges, int32_t jobIndex) {
  const auto& j = *static_cast<swath::UnpackJob*>(job);
  range_loop(job, patchData, ranges, jobIndex, [&](int32_t begin, int32_t end) {
    std::lock_guard lock(g_windowMutex);
    g_windows.push_back({begin, end, j.lowOutput.minIndex, j.lowOutput.maxIndex,
                         j.highOutput.minIndex, j.highOutput.maxIndex, j.input});
  });
}

TEST(Handout, NarrowsCheckedWindowsOnEachWorkersCopy) {
  Engine engine({.threads = 2});
  const swath::KernelInfo& unpack = *swath::find_kernel("UnpackUInt32ToFloatPairKernel");
  uint32_t input[10] = {};
  float low[10], high[10];
  swath::UnpackJob job{};
  job.input = input;
  // Ten elements with the window open from 0 to 9; both ends are inclusive.
  job.lowOutput = {low, 10, 0, 9, {}, 0};
  job.highOutput = {high, 10, 0, 9, {}, 0};

  struct Case {
    const char* name;
    bool layout;  // run with the kernel's layout, or as a plain record of its size
    RunOptions options;
    // The window seen with each range, in hand-out order; empty: exactly the range.
    std::vector<std::pair<int32_t, int32_t>> expected;
  } cases[] = {
      {"default hand-out", true, {.rangeSize = 3}, {}},
      // Empty and reversed ranges leave the window as the range before left it.
      {"empty ranges", true, {.schedule = {{{5, 5}, {2, 4}, {7, 6}}}}, {{0, 9}, {2, 3}, {2, 3}}},
      {"plain record", false, {.rangeSize = 4}, {{0, 9}, {0, 9}, {0, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No lock is needed, because no job is running between cases.
    g_windows.clear();
    // The overload that takes the kernel knows where the checked buffers lie in the record. The
    // one that takes a size sees only bytes, so the windows stay at 0 to 9.
    JobResult r = c.layout ? engine.run_entry(window_entry, unpack, &job, 10, c.options)
                           : engine.run_entry(window_entry, &job, sizeof job, 10, c.options);
    ASSERT_TRUE(r.ok()) << r.describe();
    // Ten elements in ranges of 3 make four ranges. The other cases list one window for each
    // range.
    ASSERT_EQ(g_windows.size(), c.expected.empty() ? 4u : c.expected.size());
    for (std::size_t i = 0; i < g_windows.size(); ++i) {
      const Window& w = g_windows[i];
      // Ranges exclude their end and windows include it, so range [3, 6) goes with window 3 to 5.
      const auto [lo, hi] = c.expected.empty() ? std::pair(w.begin, w.end - 1) : c.expected[i];
      EXPECT_EQ(w.lowMin, lo) << w.begin;
      EXPECT_EQ(w.lowMax, hi) << w.begin;
      EXPECT_EQ(w.highMin, lo) << w.begin;
      EXPECT_EQ(w.highMax, hi) << w.begin;
      EXPECT_EQ(w.input, input);
    }
    // The caller's record is never written.
    EXPECT_EQ(job.lowOutput.minIndex, 0);
    EXPECT_EQ(job.lowOutput.maxIndex, 9);
    EXPECT_EQ(job.highOutput.maxIndex, 9);
  }
}

// ---- Rejections ------------------------------------------------------------------------------

TEST(Engine, RejectsBadRequestsBeforeRunningAnything) {
  // This engine has no kernel library. The rows that pass a null record or a null array to run()
  // therefore also fix an order: the record is checked before the missing library is reported.
  Engine engine({.threads = 2});
  float data[4] = {};
  swath::UnaryF32Job unary{data, data};
  swath::UnaryF32Job nullInput{nullptr, data};
  swath::UnpackJob unpackNull{};
  // The input and the high output are filled in so that lowOutput is the only null array and the
  // message must name it.
  unpackNull.input = reinterpret_cast<const uint32_t*>(data);
  unpackNull.highOutput.elements = data;
  const swath::KernelInfo& sqrt = *swath::find_kernel("SqrtKernel");
  const swath::KernelInfo& unpack = *swath::find_kernel("UnpackUInt32ToFloatPairKernel");
  std::atomic<int> hits[4];
  std::atomic<int> ranges{0};
  MarkJob mark{hits, &ranges};

  // Passes a valid entry and record, so a row that uses it can be refused only for its length or
  // its options.
  auto entry = [&](int64_t length, RunOptions options) {
    return engine.run_entry(mark_entry, &mark, sizeof mark, length, options);
  };
  // With threads left at 0 the job may use both threads of the engine, which is the limit of 2 in
  // the message about three workers.
  auto schedule = [](std::vector<std::vector<ElementRange>> s, int threads = 0) {
    RunOptions o;
    o.threads = threads;
    o.schedule = std::move(s);
    return o;
  };
  struct Case {
    // Compared as a prefix, so a message may go on with more detail.
    const char* message;
    std::function<JobResult()> run;
  } cases[] = {
      {"unknown kernel 'NoSuchKernel'", [&] { return engine.run("NoSuchKernel", &unary, 4); }},
      {"no kernel library is loaded", [&] { return engine.run("SqrtKernel", &unary, 4); }},
      {"the job record of SqrtKernel is null", [&] { return engine.run(sqrt, nullptr, 4); }},
      {"array 'input' of SqrtKernel is null", [&] { return engine.run(sqrt, &nullInput, 4); }},
      {"array 'input' of SqrtKernel is null",
       [&] { return engine.run_entry(mark_entry, sqrt, &nullInput, 4); }},
      {"checked buffer 'lowOutput' of UnpackUInt32ToFloatPairKernel is null",
       [&] { return engine.run_entry(mark_entry, unpack, &unpackNull, 4); }},
      {"length -1 is negative", [&] { return entry(-1, {}); }},
      {"length 2147483648 exceeds", [&] { return entry(int64_t{kMaxInt} + 1, {}); }},
      {"threads -1 is negative", [&] { return entry(4, {.threads = -1}); }},
      {"threads 3 exceeds the engine's 2", [&] { return entry(4, {.threads = 3}); }},
      {"rangeSize -5 is negative", [&] { return entry(4, {.rangeSize = -5}); }},
      {"schedule range [2, 5) of worker 1 is outside [0, 4)",
       [&] {
         // The end 5 is past the length of 4, though the begin lies inside.
         return entry(4, schedule({{{0, 2}}, {{2, 5}}}));
       }},
      {"schedule range [-1, 1) of worker 0 is outside",
       [&] {
         return entry(4, schedule({{{-1, 1}}}));
       }},
      {"schedule ranges [0, 3) and [2, 4) overlap",
       [&] {
         return entry(4, schedule({{{0, 3}}, {{2, 4}}}));
       }},
      {"schedule ranges [0, 3) and [1, 2) overlap",
       [&] {
         // Overlap counts within one worker's list as well as between workers.
         return entry(4, schedule({{{0, 3}, {1, 2}}}));
       }},
      {"the schedule has 3 workers but the job may use only 2 threads",
       [&] {
         // Workers with empty lists count against the limit too.
         return entry(4, schedule({{}, {}, {}}));
       }},
      {"the schedule has 2 workers but the job may use only 1 threads",
       [&] {
         return entry(4, schedule({{}, {}}, 1));
       }},
      {"the entry is null", [&] { return engine.run_entry(nullptr, &mark, sizeof mark, 4, {}); }},
      {"the job record is null",
       [&] { return engine.run_entry(mark_entry, nullptr, sizeof mark, 4, {}); }},
  };
  g_entryCalls = 0;
  for (const Case& c : cases) {
    JobResult r = c.run();
    // On a mismatch the expected message names the row that failed.
    EXPECT_EQ(r.status, JobResult::Status::rejected) << c.message;
    EXPECT_TRUE(r.message.starts_with(c.message)) << r.message;
    EXPECT_TRUE(r.describe().starts_with("error: ")) << r.describe();
  }
  // Checked after all the rows: a request that was refused only after some worker had started
  // would be counted here.
  EXPECT_EQ(g_entryCalls, 0);

  // Null arrays are fine when no element is touched.
  EXPECT_TRUE(engine.run_entry(mark_entry, sqrt, &nullInput, 0).ok());
  // Overlap is judged on non-empty ranges only; reversed ranges may sit anywhere.
  EXPECT_TRUE(entry(4, schedule({{{0, 4}}, {{3, 1}, {2, 2}, {-7, -9}}})).ok());
}

// ---- Aborts ----------------------------------------------------------------------------------

// Worker `aborter` aborts on its first range, after linking a frame it never unlinks. The
// others, once they have a range, wait until the abort is under way before asking for more.
struct AbortJob {
  int32_t aborter;
  const char* type;
  const char* message;
  // Set just before the abort. The other workers wait for it, so none of them can finish the job
  // before the failure.
  std::atomic<bool>* issued;
  // Ranges that workers received beyond their first; it has to stay 0.
  std::atomic<int>* handedAfterFirst;
};

void abort_entry(void* job, uint64_t, void* patchData, void* ranges, int32_t jobIndex) {
  const AbortJob& j = *static_cast<AbortJob*>(job);
  // Only its address is used, as a value the chain did not hold before. It is static so that the
  // address stays valid after the abort has left this call.
  static char frame;
  *swath::frame_chain_slot() = reinterpret_cast<swath::AbortFrame*>(&frame);
  bool first = true;
  range_loop(job, patchData, ranges, jobIndex, [&](int32_t, int32_t) {
    if (jobIndex == j.aborter) {
      // Has to come before the abort, since nothing after that call runs.
      j.issued->store(true);
      host_abort(j.type, j.message);
    }
    // A worker that gets here a second time was handed a range after the abort was announced.
    if (!first) ++*j.handedAfterFirst;
    first = false;
    while (!j.issued->load()) std::this_thread::yield();
    // `issued` is set slightly before the host hears of the abort. The pause covers that gap, so
    // the next claim is made after the hand-out has been closed.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  *swath::frame_chain_slot() = nullptr;
}

// Checks that every entry call starts with an empty frame chain.
std::atomic<int> g_dirtyChains{0};
void clean_chain_entry(void* job, uint64_t, void* patchData, void* ranges, int32_t jobIndex) {
  // A frame left behind by an aborted job on this thread would still be in the slot here.
  if (*swath::frame_chain_slot() != nullptr) ++g_dirtyChains;
  mark_entry(job, 0, patchData, ranges, jobIndex);
}

TEST(Abort, EndsTheJobAndStopsTheHandout) {
  Engine engine({.threads = 3});
  struct Case {
    int32_t aborter;  // 0 runs on the calling thread, 1 and 2 on pool threads
  } cases[] = {{1}, {0}, {2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aborter);
    std::atomic<bool> issued{false};
    std::atomic<int> handedAfterFirst{0};
    AbortJob job{c.aborter, "TestFailure", "index 0 failed", &issued, &handedAfterFirst};
    RunOptions options;
    // Each worker gets 50 ranges of one element, so each has plenty left to ask for when the abort
    // comes. `next` numbers the elements through and ends at 150, the length of the job.
    options.schedule.resize(3);
    int32_t next = 0;
    for (int32_t w = 0; w < 3; ++w) {
      for (int i = 0; i < 50; ++i, ++next)
        options.schedule[static_cast<std::size_t>(w)].push_back({next, next + 1});
    }
    JobResult r = engine.run_entry(abort_entry, &job, sizeof job, next, options);
    EXPECT_TRUE(r.aborted());
    EXPECT_EQ(r.exceptionType, "TestFailure");
    EXPECT_EQ(r.message, "index 0 failed");
    EXPECT_EQ(r.describe(), "TestFailure: index 0 failed");
    EXPECT_EQ(handedAfterFirst, 0);
    // Matters most when the aborter is worker 0: its frame was linked on this very thread and must
    // be gone again.
    EXPECT_EQ(*swath::frame_chain_slot(), nullptr);

    // The next job runs normally, on threads whose frame chains were put back.
    g_dirtyChains = 0;
    // 3000 elements in ranges of 10 leave enough work for the pool threads to take part, so their
    // chains are looked at as well.
    std::vector<std::atomic<int>> hits(3000);
    std::atomic<int> ranges{0};
    MarkJob mark{hits.data(), &ranges};
    JobResult after =
        engine.run_entry(clean_chain_entry, &mark, sizeof mark, 3000, {.rangeSize = 10});
    EXPECT_TRUE(after.ok()) << after.describe();
    EXPECT_EQ(g_dirtyChains, 0);
    for (auto& h : hits) ASSERT_EQ(h, 1);
  }
}

// A one-worker job without hooks keeps its failure apart from its result until it ends; each
// such job reports its own failure, and one that completes reports none.
TEST(Abort, OneWorkerJobsReportOnlyTheirOwnFailure) {
  Engine engine({.threads = 2});
  std::atomic<bool> issued{false};
  std::atomic<int> unused{0};
  const RunOptions alone{.threads = 1};
  // The only worker is the aborter, so `issued` staying true for the second abort below makes no
  // difference.
  AbortJob first{0, "FirstType", "first message", &issued, &unused};
  EXPECT_EQ(engine.run_entry(abort_entry, &first, sizeof first, 4, alone).describe(),
            "FirstType: first message");

  std::vector<std::atomic<int>> hits(20);
  std::atomic<int> ranges{0};
  MarkJob mark{hits.data(), &ranges};
  const JobResult completed = engine.run_entry(mark_entry, &mark, sizeof mark, 20, alone);
  EXPECT_TRUE(completed.ok()) << completed.describe();
  // The texts are checked as well as the status, as a failure kept from the job before could leak
  // into a successful result.
  EXPECT_EQ(completed.exceptionType, "");
  EXPECT_EQ(completed.message, "");

  // Another type and a shorter message, so that anything left from the first failure would show.
  AbortJob second{0, "SecondType", "second", &issued, &unused};
  EXPECT_EQ(engine.run_entry(abort_entry, &second, sizeof second, 4, alone).describe(),
            "SecondType: second");
  EXPECT_EQ(*swath::frame_chain_slot(), nullptr);
}

// Worker 0 aborts at once; worker 1 aborts later with another message.
void two_abort_entry(void* job, uint64_t, void*, void*, int32_t jobIndex) {
  // Only `issued` is used here; the test leaves the type and the message null because this entry
  // passes its own.
  const AbortJob& j = *static_cast<AbortJob*>(job);
  if (jobIndex == 0) {
    j.issued->store(true);
    host_abort("First", "first failure");
  }
  while (!j.issued->load()) std::this_thread::yield();
  // Leaves worker 0 time to get from setting the flag through its abort, so that its failure is
  // clearly the first.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  host_abort("Second", "second failure");
}

TEST(Abort, FirstAbortWins) {
  Engine engine({.threads = 2});
  std::atomic<bool> issued{false};
  std::atomic<int> unused{0};
  AbortJob job{0, nullptr, nullptr, &issued, &unused};
  RunOptions options;
  // Two empty lists ask for two workers although the length is 0. The entry claims nothing, so it
  // needs no elements.
  options.schedule = {{}, {}};
  JobResult r = engine.run_entry(two_abort_entry, &job, sizeof job, 0, options);
  EXPECT_EQ(r.describe(), "First: first failure");
}

TEST(Abort, HookExceptionsEndTheJob) {
  Engine engine({.threads = 2});
  std::atomic<int> hits[8];
  std::atomic<int> ranges{0};
  MarkJob job{hits, &ranges};
  // Ranges of one element make begin == 3 come up exactly once.
  RunOptions options{.rangeSize = 1};
  options.onPatch = [](int32_t, int32_t begin, int32_t) {
    if (begin == 3) throw std::runtime_error("no range 3");
  };
  JobResult r = engine.run_entry(mark_entry, &job, sizeof job, 8, options);
  // The exception does not reach the caller of run_entry: its text becomes the message, under the
  // type HookError.
  EXPECT_EQ(r.describe(), "HookError: no range 3");
  // The patch hook runs before the entry sees the range, so throwing there keeps element 3 from
  // being visited. Elements of other ranges may or may not have been.
  EXPECT_EQ(hits[3], 0);
  EXPECT_EQ(*swath::frame_chain_slot(), nullptr);
}

// ---- Nested jobs -----------------------------------------------------------------------------

struct NestedLog {
  std::thread::id entryThread;
  int32_t entryWorker = -1;
};
NestedLog g_nested;

// Links its own frame on top of the chain, records where it runs, then aborts.
void nested_abort_entry(void*, uint64_t, void*, void* ranges, int32_t jobIndex) {
  // Static for the same reason as in abort_entry: this call never returns to unlink it.
  static char frame;
  *swath::frame_chain_slot() = reinterpret_cast<swath::AbortFrame*>(&frame);
  int32_t begin = 0, end = 0;
  // The result is ignored; the claim only makes this look like an entry that had begun its work.
  claim(ranges, jobIndex, &begin, &end);
  g_nested = {std::this_thread::get_id(), jobIndex};
  host_abort("NestedFailure", "inner job failed");
}

// Links a frame for the whole call, as the library's entries do, and unlinks it on return.
void framed_entry(void* job, uint64_t, void* patchData, void* ranges, int32_t jobIndex) {
  swath::AbortFrame** slot = swath::frame_chain_slot();
  swath::AbortFrame* previous = *slot;
  // A local is enough here, because the frame is unlinked before the call returns.
  char frame;
  *slot = reinterpret_cast<swath::AbortFrame*>(&frame);
  range_loop(job, patchData, ranges, jobIndex, [](int32_t, int32_t) {});
  *slot = previous;
}

TEST(Nested, JobFromAHookRunsOnTheSameThread) {
  Engine engine({.threads = 2});
  std::atomic<bool> done{false};
  std::thread::id hookThread;
  swath::AbortFrame* headBefore = nullptr;
  swath::AbortFrame* headAfter = nullptr;
  JobResult inner, innerCompleted;
  std::vector<std::atomic<int>> innerHits(50);
  std::atomic<int> innerRanges{0};

  RunOptions options{.rangeSize = 1};
  options.onClaim = [&](int32_t jobIndex) {
    // Acts only on worker 1, which is a pool thread, and only once. The test depends on that
    // worker making at least one claim, which the check of `done` confirms.
    if (jobIndex != 1 || done.exchange(true)) return;
    hookThread = std::this_thread::get_id();
    headBefore = *swath::frame_chain_slot();
    // Runs to its end inside the hook, while the outer job is still open on this engine. Its abort
    // must end the inner job only.
    inner = engine.run_entry(nested_abort_entry, nullptr, 0, 10, {});
    headAfter = *swath::frame_chain_slot();
    MarkJob mark{innerHits.data(), &innerRanges};
    // A second inner job shows that the thread can still run work after the aborted one; 50
    // elements in ranges of 7 make the 8 ranges expected below.
    innerCompleted = engine.run_entry(mark_entry, &mark, sizeof mark, 50, {.rangeSize = 7});
  };
  JobResult outer = engine.run_entry(framed_entry, nullptr, 0, 8, options);

  ASSERT_TRUE(done);
  // The outer job completes as if nothing had happened, though a job inside its hook failed.
  EXPECT_TRUE(outer.ok()) << outer.describe();
  EXPECT_NE(hookThread, std::this_thread::get_id());  // worker 1 is a pool thread
  EXPECT_EQ(inner.describe(), "NestedFailure: inner job failed");
  EXPECT_EQ(g_nested.entryThread, hookThread);
  // A nested job numbers its workers afresh, so the thread that is worker 1 outside is worker 0
  // inside.
  EXPECT_EQ(g_nested.entryWorker, 0);
  EXPECT_NE(headBefore, nullptr);  // the outer entry's frame
  // The aborted entry put its own frame on top. The chain has to go back to the outer entry's
  // frame, not to null, or that entry would lose its place in it.
  EXPECT_EQ(headAfter, headBefore);
  EXPECT_TRUE(innerCompleted.ok()) << innerCompleted.describe();
  EXPECT_EQ(innerRanges, 8);
  for (auto& h : innerHits) EXPECT_EQ(h, 1);
  EXPECT_EQ(*swath::frame_chain_slot(), nullptr);
}

// ---- Safety checks ---------------------------------------------------------------------------

struct SafetyJob {
  swath::SafetyHandle handle;
  bool write;
  std::atomic<int>* returned;
};

void safety_entry(void* job, uint64_t, void* patchData, void* ranges, int32_t jobIndex) {
  const SafetyJob& j = *static_cast<SafetyJob*>(job);
  static const auto read = host<swath::SafetyCheckFn>(SWATH_HOST_CHECK_READ);
  static const auto write = host<swath::SafetyCheckFn>(SWATH_HOST_CHECK_WRITE);
  range_loop(job, patchData, ranges, jobIndex, [&](int32_t, int32_t) {
    // The check gets the address of a copy on this call's stack, so the handle in the record is
    // not touched.
    swath::SafetyHandle copy = j.handle;
    (j.write ? write : read)(&copy);
    // Reached only when the check returns; a violation leaves the entry from inside the call
    // above.
    ++*j.returned;
  });
}

TEST(Safety, ViolationsAbortAndAllowedAccessesReturn) {
  using swath::kSafetyMark;
  using swath::kSafetyNoRead;
  using swath::kSafetyNoWrite;
  // With a single worker no other range can be under way when a violation aborts, so the count is
  // exactly 0 or 3.
  Engine engine({.threads = 1});
  // The low three bits are left clear for the flags and the generation sits above them, so kGen +
  // 8 is the next generation with the same flags.
  constexpr uint32_t kGen = 5u << 3;
  struct Case {
    // `word` is the current state of the buffer and `version` what the handle remembers. Flags
    // forbid access only when they are in `word`; in `version` they are ignored. A different
    // generation is reported as stale even when a flag would forbid the access too.
    uint32_t word, version;
    bool write;
    const char* violation;  // nullptr: allowed
  } cases[] = {
      {kGen | kSafetyNoWrite, kGen, false, nullptr},
      {kGen | kSafetyNoRead, kGen, true, nullptr},
      {kGen | kSafetyMark, kGen, false, nullptr},
      {kGen | kSafetyMark, kGen, true, nullptr},
      {kGen, kGen | kSafetyNoRead | kSafetyMark, false, nullptr},
      {kGen | kSafetyNoRead, kGen, false, "the buffer may not be read"},
      {kGen | kSafetyNoWrite, kGen, true, "the buffer may not be written"},
      {kGen | kSafetyNoRead | kSafetyNoWrite, kGen, true, "the buffer may not be written"},
      {kGen + 8, kGen, false, "the buffer's safety handle is stale"},
      {kGen, kGen + 8, true, "the buffer's safety handle is stale"},
      {(kGen + 8) | kSafetyNoRead, kGen, true, "the buffer's safety handle is stale"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << c.word << " " << c.version << " " << (c.write ? "write" : "read"));
    // The handle points to this variable, so it has to outlive the run.
    const uint32_t word = c.word;
    std::atomic<int> returned{0};
    SafetyJob job{{&word, c.version, 0}, c.write, &returned};
    // Three ranges of one element make three checks when the access is allowed.
    JobResult r = engine.run_entry(safety_entry, &job, sizeof job, 3, {.rangeSize = 1});
    if (!c.violation) {
      EXPECT_TRUE(r.ok()) << r.describe();
      EXPECT_EQ(returned, 3);
    } else {
      EXPECT_TRUE(r.aborted());
      EXPECT_EQ(r.exceptionType, "AccessViolation");
      EXPECT_EQ(r.message, c.violation);
      // The first check already ends the job, so none returns.
      EXPECT_EQ(returned, 0);
    }
  }
}

}  // namespace

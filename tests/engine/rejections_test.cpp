// Bad requests (unknown kernel, no library, null record or array, bad length, thread count,
// range size or schedule, null entry) are rejected with a message before anything runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "support/fake_entries.h"
#include "swath/engine.h"

namespace swath::test {
namespace {

// Sends a table of malformed requests through one engine and compares each answer with the start
// of its expected message. The rows hold deferred calls, so nothing reaches the engine until the
// loop, after the global entry counter is zeroed. Two small lambdas fill in the fixed parts of a
// request, leaving each row to show what is wrong with it. Two unusual but accepted requests come
// after the counter check, because accepted jobs may call the entry.
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

TEST(Engine, RejectsBadRequestsBeforeRunningAnything) {
  // No library is given, so a known kernel name fails on that, while rows that pass a KernelInfo
  // still reach the record and array checks.
  Engine engine({.threads = 2});
  float data[4] = {};
  swath::UnaryF32Job unary{data, data};
  swath::UnaryF32Job nullInput{nullptr, data};
  // Value-initialised, so lowOutput stays null while the other two arrays get a pointer, and the
  // message has to name lowOutput.
  swath::UnpackJob unpackNull{};
  unpackNull.input = reinterpret_cast<const uint32_t*>(data);
  unpackNull.highOutput.elements = data;
  const swath::KernelInfo& sqrt = *swath::find_kernel("SqrtKernel");
  const swath::KernelInfo& unpack = *swath::find_kernel("UnpackUInt32ToFloatPairKernel");
  std::atomic<int> hits[4];
  std::atomic<int> ranges{0};
  MarkJob mark{hits, &ranges};

  auto entry = [&](int64_t length, RunOptions options) {
    return engine.run_entry(mark_entry, &mark, sizeof mark, length, options);
  };
  // With threads left at 0 the engine's own count, here 2, is the limit.
  auto schedule = [](std::vector<std::vector<ElementRange>> s, int threads = 0) {
    RunOptions o;
    o.threads = threads;
    o.schedule = std::move(s);
    return o;
  };
  struct Case {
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
         // Worker 0's range is valid and [2, 5) passes length 4 by one, so the message must point
         // at worker 1.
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
         // Overlap is judged within one worker's list too: both ranges hold index 1.
         return entry(4, schedule({{{0, 3}, {1, 2}}}));
       }},
      {"the schedule has 3 workers but the job may use only 2 threads",
       [&] {
         // Empty lists still count as workers, so three of them exceed the limit of 2.
         return entry(4, schedule({{}, {}, {}}));
       }},
      {"the schedule has 2 workers but the job may use only 1 threads",
       [&] {
         // Here the request's own threads = 1 sets the limit, below the engine's 2.
         return entry(4, schedule({{}, {}}, 1));
       }},
      {"the entry is null", [&] { return engine.run_entry(nullptr, &mark, sizeof mark, 4, {}); }},
      {"the job record is null",
       [&] { return engine.run_entry(mark_entry, nullptr, sizeof mark, 4, {}); }},
  };
  g_entryCalls = 0;
  for (const Case& c : cases) {
    JobResult r = c.run();
    EXPECT_EQ(r.status, JobResult::Status::rejected) << c.message;
    // Compared as a prefix, since some rows, such as "length 2147483648 exceeds", give just the
    // beginning of the text.
    EXPECT_TRUE(r.message.starts_with(c.message)) << r.message;
    EXPECT_TRUE(r.describe().starts_with("error: ")) << r.describe();
  }
  EXPECT_EQ(g_entryCalls, 0);

  // Null arrays are fine when no element is touched.
  EXPECT_TRUE(engine.run_entry(mark_entry, sqrt, &nullInput, 0).ok());
  // Overlap is judged on non-empty ranges only; reversed ranges may sit anywhere.
  EXPECT_TRUE(entry(4, schedule({{{0, 4}}, {{3, 1}, {2, 2}, {-7, -9}}})).ok());
}

}  // namespace
}  // namespace swath::test

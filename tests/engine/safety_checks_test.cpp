// The engine's safety checks: a read or write a handle's version word forbids, or a stale handle,
// aborts the job with an AccessViolation; an allowed access returns.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "support/fake_entries.h"
#include "swath/engine.h"

namespace swath::test {
namespace {

// Runs the host's read or write check once per range and counts how many checks come back. The job
// record carries a handle that points at a version word on the test's stack, plus the choice of
// check and the counter. The test pairs words with handle versions; an allowed pair must return
// for each of the three ranges, while a forbidden one must abort with its message before the
// counter moves.
struct SafetyJob {
  swath::SafetyHandle handle;
  bool write;
  std::atomic<int>* returned;
};

void safety_entry(void* job, uint64_t, void* patchData, void* ranges, int32_t jobIndex) {
  const SafetyJob& j = *static_cast<SafetyJob*>(job);
  // Function-local statics, so each host function is looked up once, on the first entry call, and
  // reused by later jobs.
  static const auto read = host<swath::SafetyCheckFn>(SWATH_HOST_CHECK_READ);
  static const auto write = host<swath::SafetyCheckFn>(SWATH_HOST_CHECK_WRITE);
  range_loop(job, patchData, ranges, jobIndex, [&](int32_t, int32_t) {
    // A fresh copy for each range; it still points at the same version word.
    swath::SafetyHandle copy = j.handle;
    (j.write ? write : read)(&copy);
    // Reached only when the check returns, so an abort leaves the count as it was.
    ++*j.returned;
  });
}

TEST(Safety, ViolationsAbortAndAllowedAccessesReturn) {
  using swath::kSafetyMark;
  using swath::kSafetyNoRead;
  using swath::kSafetyNoWrite;
  Engine engine({.threads = 1});
  // 5 << 3 is 40, with the low three bits clear; adding 8 gives 48, which changes the number above
  // those bits and leaves them alone.
  constexpr uint32_t kGen = 5u << 3;
  struct Case {
    // The handle points at word and carries version itself. Restrictions count in word: the row
    // with kSafetyNoRead in version alone may still read.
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
    const uint32_t word = c.word;
    std::atomic<int> returned{0};
    SafetyJob job{{&word, c.version, 0}, c.write, &returned};
    // Length 3 in ranges of 1 makes three separate checks.
    JobResult r = engine.run_entry(safety_entry, &job, sizeof job, 3, {.rangeSize = 1});
    if (!c.violation) {
      EXPECT_TRUE(r.ok()) << r.describe();
      EXPECT_EQ(returned, 3);
    } else {
      EXPECT_TRUE(r.aborted());
      EXPECT_EQ(r.exceptionType, "AccessViolation");
      EXPECT_EQ(r.message, c.violation);
      EXPECT_EQ(returned, 0);
    }
  }
}

}  // namespace
}  // namespace swath::test

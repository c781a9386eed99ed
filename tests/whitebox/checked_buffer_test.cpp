// Checked reads and writes from the inside: the exact failure texts, the quick version tests
// with the host checks they call, and the order window test, safety test, access. This
// executable holds the binding objects, so the host-function table is its own.
#include "loop/checked_buffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <csetjmp>
#include <cstdint>
#include <optional>
#include <string>

#include "loop/failure_text.h"
#include "host/host_function_table.h"

namespace swath::host {
namespace {

struct Failure {
  std::string type, message;
};

sigjmp_buf g_abortTarget;
Failure g_failure;
int g_readChecks = 0, g_writeChecks = 0;
SafetyHandle g_checked{};                   // the copy the last check was handed
const SafetyHandle* g_checkedAt = nullptr;  // and where it was

void recording_abort(const char* type, const char* message) {
  g_failure = {type, message};
  siglongjmp(g_abortTarget, 1);
}
void counting_read_check(const SafetyHandle* handle) {
  ++g_readChecks;
  g_checked = *handle;
  g_checkedAt = handle;
}
void counting_write_check(const SafetyHandle* handle) {
  ++g_writeChecks;
  g_checked = *handle;
  g_checkedAt = handle;
}

// Runs `access`; the failure it ended with, or nothing when it returned.
template <class Fn>
std::optional<Failure> attempt(Fn access) {
  if (sigsetjmp(g_abortTarget, 0) == 0) {
    access();
    return std::nullopt;
  }
  return g_failure;
}

const std::string kSentence =
    "A checked buffer may be read and written only at the indices of the range being processed. "
    "Keep inputs and outputs in separate buffers so that elements processed in parallel never "
    "race.";

std::string length_message(const std::string& index, const std::string& length) {
  return "Index " + index + " is out of range for length " + length + ".";
}
std::string window_message(const std::string& index, const std::string& min,
                           const std::string& max) {
  return "Index " + index + " is outside the window [" + min + "..." + max +
         "] of the range being processed.\n" + kSentence;
}

class CheckedBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hostFunctions = HostFunctionTable{};
    hostFunctions.abort = &recording_abort;
    hostFunctions.checkRead = &counting_read_check;
    hostFunctions.checkWrite = &counting_write_check;
    g_readChecks = g_writeChecks = 0;
    g_checkedAt = nullptr;
  }
  uint32_t word_ = 0;
  CheckedBuffer buffer(void* elements, int32_t length, int32_t minIndex, int32_t maxIndex) {
    return {elements, length, minIndex, maxIndex, {&word_, 0, 0}, 0};
  }
};

TEST_F(CheckedBufferTest, FailureTextsAreExact) {
  struct Case {
    int32_t length, minIndex, maxIndex, index;
    std::string expected;
  } cases[] = {
      {10, 0, 9, 10, length_message("10", "10")},
      // The whole array as window: the length message, also below zero.
      {10, 0, 9, -1, length_message("-1", "10")},
      {5, 0, 4, INT32_MIN, length_message("-2147483648", "5")},
      {0, 0, -1, 0, length_message("0", "0")},
      {10, 4, 7, 8, window_message("8", "4", "7")},
      {10, 4, 7, 3, window_message("3", "4", "7")},
      // Past the end the length message wins over a narrowed window.
      {10, 4, 7, 12, length_message("12", "10")},
      {10, 4, 7, 10, length_message("10", "10")},
      {10, 4, 7, -1, window_message("-1", "4", "7")},
      // A window wider than the array is not the whole array either.
      {10, 0, 12, -1, window_message("-1", "0", "12")},
      {10, -1, 9, -2, window_message("-2", "-1", "9")},
      // An empty window, as a host leaves it for a reversed range.
      {10, 6, 5, 5, window_message("5", "6", "5")},
      // The longest length message, 57 characters: nothing is cut. length - 1 wraps to the
      // largest int32, so this window is the whole array.
      {INT32_MIN, 0, INT32_MAX, INT32_MIN, length_message("-2147483648", "-2147483648")},
      {INT32_MAX, INT32_MIN, -2, -1, window_message("-1", "-2147483648", "-2")},
      // Inside a window that reaches past [0, length - 1]: refused for the length.
      {10, 0, 255, 10, length_message("10", "10")},
      {10, -3, 9, -3, length_message("-3", "10")},
      {-1, 0, 255, 0, length_message("0", "-1")},
  };
  ASSERT_EQ(length_message("-2147483648", "-2147483648").size(), 57u);
  ASSERT_EQ(kSentence.size(), 185u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    word_ = 1u << 3;  // a stale handle: a safety test would call the host
    // No element is touched: any access through a null base would fault.
    const CheckedBuffer b = buffer(nullptr, c.length, c.minIndex, c.maxIndex);
    const auto read = attempt([&] { (void)CheckedRead<uint32_t>(b, c.index); });
    const auto write = attempt([&] { CheckedWrite<uint32_t>(b, c.index, 7u); });
    ASSERT_TRUE(read && write);
    EXPECT_EQ(read->type, "IndexOutOfRange");
    EXPECT_EQ(read->message, c.expected);
    EXPECT_EQ(write->type, "IndexOutOfRange");
    EXPECT_EQ(write->message, c.expected);
    // The window test comes first: no host check for a failing index.
    EXPECT_EQ(g_readChecks + g_writeChecks, 0);
  }

  // The longest window line, 98 characters plus the sentence: an empty window whose bounds
  // are both 11 characters long, and an index below it.
  const CheckedBuffer b = buffer(nullptr, INT32_MAX, INT32_MIN + 1, INT32_MIN);
  const auto longest = attempt([&] { (void)CheckedRead<uint32_t>(b, INT32_MIN); });
  ASSERT_TRUE(longest);
  const std::string expected = window_message("-2147483648", "-2147483647", "-2147483648");
  EXPECT_EQ(expected.size(), 98u + 185u);
  EXPECT_EQ(longest->message, expected);
}

TEST_F(CheckedBufferTest, IndicesInsideTheWindowPass) {
  uint32_t elements[10] = {};
  const CheckedBuffer b = buffer(elements, 10, 4, 7);
  for (int32_t i = 4; i <= 7; ++i) {
    EXPECT_FALSE(attempt([&] { CheckedWrite<uint32_t>(b, i, 100u + static_cast<uint32_t>(i)); }));
    EXPECT_EQ(CheckedRead<uint32_t>(b, i), 100u + static_cast<uint32_t>(i));
  }
  EXPECT_EQ(elements[3], 0u);
  EXPECT_EQ(elements[8], 0u);
}

// A read ignores bits 1 and 2 of the version word, a write bits 0 and 2; any other difference
// from the handle's version calls the host's check, once per access, before the access.
TEST_F(CheckedBufferTest, QuickTestsCallTheHostOnlyWhenTheirBitsDiffer) {
  constexpr uint32_t kVersion = 0x1230;  // bits 0 to 2 clear
  struct Case {
    const char* name;
    uint32_t word;
    int readChecks, writeChecks;
  } cases[] = {
      {"equal", kVersion, 0, 0},
      {"bit 0", kVersion | 1u, 1, 0},
      {"bit 1", kVersion | 2u, 0, 1},
      {"bit 2", kVersion | 4u, 0, 0},
      {"bits 0 to 2", kVersion | 7u, 1, 1},
      {"generation", kVersion + 8u, 1, 1},
      {"bit 31", kVersion | 0x80000000u, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t elements[4] = {0, 0, 0, 0x11223344u};
    CheckedBuffer b = buffer(elements, 4, 0, 3);
    b.safety = {&word_, kVersion, 0xE47Au};
    word_ = c.word;
    g_readChecks = g_writeChecks = 0;
    EXPECT_EQ(CheckedRead<uint32_t>(b, 3), 0x11223344u);
    EXPECT_EQ(g_readChecks, c.readChecks);
    EXPECT_EQ(g_writeChecks, 0);
    CheckedWrite<uint32_t>(b, 2, 0x55u);
    EXPECT_EQ(elements[2], 0x55u);
    EXPECT_EQ(g_readChecks, c.readChecks);
    EXPECT_EQ(g_writeChecks, c.writeChecks);
    if (c.readChecks + c.writeChecks > 0) {
      // The host gets a copy of the three fields, not the descriptor's own handle.
      EXPECT_NE(g_checkedAt, &b.safety);
      EXPECT_EQ(g_checked.versionNode, &word_);
      EXPECT_EQ(g_checked.version, kVersion);
      EXPECT_EQ(g_checked.extra, 0xE47Au);
    }
  }
}

// A handle with no version word fails both quick tests without a read through it: each access
// goes to the host's check, which decides.
TEST_F(CheckedBufferTest, AHandleWithoutAVersionWordGoesToTheHost) {
  uint32_t elements[2] = {0x11u, 0x22u};
  CheckedBuffer b = buffer(elements, 2, 0, 1);
  b.safety = {nullptr, 0, 0x5Au};
  g_readChecks = g_writeChecks = 0;
  EXPECT_EQ(CheckedRead<uint32_t>(b, 1), 0x22u);
  EXPECT_EQ(g_readChecks, 1);
  EXPECT_EQ(g_checked.versionNode, nullptr);
  EXPECT_EQ(g_checked.extra, 0x5Au);
  CheckedWrite<uint32_t>(b, 0, 0x33u);
  EXPECT_EQ(g_writeChecks, 1);
  EXPECT_EQ(elements[0], 0x33u);
}

// The check runs before the access: a check that does not return leaves the element as it was.
TEST_F(CheckedBufferTest, AHostCheckThatEndsTheKernelComesBeforeTheAccess) {
  hostFunctions.checkWrite = [](const SafetyHandle*) { recording_abort("Denied", "no"); };
  uint32_t elements[2] = {1, 2};
  CheckedBuffer b = buffer(elements, 2, 0, 1);
  word_ = 2u;  // bit 1: a write calls the host
  const auto failure = attempt([&] { CheckedWrite<uint32_t>(b, 1, 99u); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->type, "Denied");
  EXPECT_EQ(elements[1], 2u);
}

TEST(FailureText, DropsWhatDoesNotFitAndCountsWhatItKeeps) {
  FailureText<8> text;
  EXPECT_EQ(text.length, 0);
  EXPECT_STREQ(text.text(), "");
  text.append("Index ");
  text.append(INT32_MIN);
  EXPECT_EQ(text.length, 8);
  EXPECT_STREQ(text.text(), "Index -2");
  text.append(".");
  EXPECT_STREQ(text.text(), "Index -2");

  FailureText<12> digits;
  digits.append(0);
  digits.append(-7);
  digits.append(INT32_MAX);
  EXPECT_STREQ(digits.text(), "0-7214748364");
  EXPECT_EQ(digits.length, 12);
  // The characters follow the 16-bit length directly.
  EXPECT_EQ(static_cast<const void*>(digits.text()),
            static_cast<const void*>(reinterpret_cast<const char*>(&digits) + 2));
}

}  // namespace
}  // namespace swath::host
